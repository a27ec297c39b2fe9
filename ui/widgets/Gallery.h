#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;

// A group of a gallery: a caption above a one-column list of items, each with a picture, a
// caption and a description. At most one item is checked at a time (the current one).
class GalleryGroup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int imageTag READ imageTag WRITE setImageTag)

public:
    explicit GalleryGroup(QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);

    // The image index given to record items (the group's Tag).
    int imageTag() const { return m_imageTag; }
    void setImageTag(int tag) { m_imageTag = tag; }

    // Whether the group shows items at all; a title strip shows only its caption.
    void setItemsVisible(bool visible);

    int itemCount() const;
    // `file`: the file the item stands for (see setItemFile), if any.
    int addItem(const QString& caption, const QString& description, int imageIndex, int tag,
                const QString& file = QString());
    void clearItems();

    QString itemCaption(int index) const;
    QString itemDescription(int index) const;
    int itemImageIndex(int index) const;
    int itemTag(int index) const;

    // -1 when no item is checked. setCheckedIndex(-1) unchecks; an index out of range is ignored.
    int checkedIndex() const;
    void setCheckedIndex(int index);

    void setAccentColor(const QColor& color);
    QListWidget* list() const { return m_list; }

    // How an item is drawn: its ground, its caption and its description line, each text readable
    // on that ground (4.5:1 at least) whether the item is checked, under the pointer or neither.
    struct ItemColors {
        QColor background;  // invalid: the list's own
        QColor caption;
        QColor description;
    };
    static ItemColors itemColors(const QPalette& palette, bool checked, bool hover);

    // The file an item stands for: dragging the item out drops that file.
    void setItemFile(int index, const QString& path);
    QString itemFile(int index) const;
    void setItemToolTip(int index, const QString& text);
    QString itemToolTip(int index) const;
    // Scrolls the list so that item `index` is in view.
    void showItem(int index);
    // Opens an editor over item `index`'s caption holding `text`, all of it selected. Return
    // gives itemEdited(); Escape closes it and nothing happens.
    void editItem(int index, const QString& text);
    bool isEditing() const;

signals:
    // The user confirmed `text` in the editor opened by editItem().
    void itemEdited(int index, const QString& text);
    // The pointer rests on item `index` and its tooltip is about to show.
    void toolTipWanted(int index);
    // The user double-clicked item `index`, which is now the checked one. A double-click on the
    // list's empty area is not an item's.
    void itemDoubleClicked(int index);

private:
    QLabel* m_header;
    QListWidget* m_list;
    int m_imageTag = 0;
};

// A gallery control: a borderless frame holding its groups, with one pop-up menu for all of them.
// doubleClicked fires when the user double-clicks an item of one of its groups (that item is then
// the gallery's only checked item), or double-clicks the gallery outside the lists, such as on a
// group's caption. A double-click on the empty part of a list fires nothing.
class GalleryControl : public QFrame {
    Q_OBJECT

public:
    explicit GalleryControl(QWidget* parent = nullptr);

    QList<GalleryGroup*> groups() const;
    // The checked item's group, or null when none of the groups has a checked item.
    GalleryGroup* checkedGroup() const;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void groupItemDoubleClicked();
};
