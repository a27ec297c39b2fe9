#include "Gallery.h"

#include "Accent.h"
#include "icons/Icons.h"

#include <QApplication>
#include <QChildEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kDescriptionRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;
constexpr int kFileRole = Qt::UserRole + 4;
constexpr int kEditTextRole = Qt::UserRole + 5;

// The list of a group. Items drag out as the files they stand for; a drag only ever copies, so
// no drop target can take an item out of the list.
class GalleryList : public QListWidget {
public:
    explicit GalleryList(GalleryGroup* group) : QListWidget(group), m_group(group) {}
    bool editing() const { return state() == EditingState; }

protected:
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }

    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        QList<QUrl> urls;
        for (const QListWidgetItem* item : items) {
            const QString path = item->data(kFileRole).toString();
            if (!path.isEmpty()) urls << QUrl::fromLocalFile(path);
        }
        if (urls.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    void startDrag(Qt::DropActions) override { QListWidget::startDrag(Qt::CopyAction); }

    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const QPoint at = static_cast<QHelpEvent*>(event)->pos();
            if (const QListWidgetItem* item = itemAt(at)) emit m_group->toolTipWanted(row(item));
        }
        return QListWidget::viewportEvent(event);
    }

private:
    GalleryGroup* m_group;
};

// Draws an item as its picture with the caption in bold and the description below it.
class GalleryItemDelegate : public QStyledItemDelegate {
public:
    explicit GalleryItemDelegate(GalleryGroup* group)
        : QStyledItemDelegate(group), m_group(group) {}

    // The editor of a rename: over the caption line, holding the text editItem() gave.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("galleryItemEditor"));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(index.data(kEditTextRole).toString());
        line->selectAll();
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The caption stays as it is: what it becomes is for whoever asked for the edit.
        emit m_group->itemEdited(index.row(), static_cast<QLineEdit*>(editor)->text());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        const QRect r = option.rect.adjusted(6 + 40, 2, -6, 0);
        editor->setGeometry(r.left(), r.top(), r.width(), r.height() / 2 + 2);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 44};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        p->save();
        const bool checked = option.state & QStyle::State_Selected;
        const bool hover = option.state & QStyle::State_MouseOver;
        const GalleryGroup::ItemColors colors =
            GalleryGroup::itemColors(option.palette, checked, hover);
        if (colors.background.isValid()) p->fillRect(option.rect, colors.background);
        const QRect r = option.rect.adjusted(6, 0, -6, 0);
        const QPixmap pix = icons::image32(index.data(kImageRole).toInt());
        if (!pix.isNull()) p->drawPixmap(r.left(), r.top() + (r.height() - 32) / 2, pix);
        QFont bold = option.font;
        bold.setBold(true);
        const QRect text = r.adjusted(40, 4, 0, -4);
        p->setPen(colors.caption);
        p->setFont(bold);
        p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        p->setFont(option.font);
        p->setPen(colors.description);
        p->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(kDescriptionRole).toString());
        p->restore();
    }

private:
    GalleryGroup* m_group;
};

}  // namespace

GalleryGroup::GalleryGroup(QWidget* parent)
    : QWidget(parent), m_header(new QLabel(this)), m_list(new GalleryList(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_header->setObjectName(QStringLiteral("groupCaption"));
    m_header->setContentsMargins(6, 4, 6, 4);
    QFont f = m_header->font();
    f.setBold(true);
    m_header->setFont(f);
    layout->addWidget(m_header);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new GalleryItemDelegate(this));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // The view reports a double-click only when both clicks hit the same item, so a double-click
    // on the empty part of the list, or one that started on another item, opens nothing.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A Ctrl-click as the first click unchecks the item; what was double-clicked is checked.
        setCheckedIndex(index.row());
        emit itemDoubleClicked(index.row());
    });
    layout->addWidget(m_list, 1);
    setAccentColor(QColor(0x7E, 0x38, 0x78));
}

QString GalleryGroup::caption() const {
    return m_header->text();
}
void GalleryGroup::setCaption(const QString& caption) {
    m_header->setText(caption);
}

void GalleryGroup::setItemsVisible(bool visible) {
    m_list->setVisible(visible);
}

int GalleryGroup::itemCount() const {
    return m_list->count();
}

int GalleryGroup::addItem(const QString& caption, const QString& description, int imageIndex,
                          int tag, const QString& file) {
    // Filled before it joins the list: every change to an item already in a list notifies the
    // view, and a rebuild adds thousands of them.
    auto* item = new QListWidgetItem(caption);
    item->setData(kDescriptionRole, description);
    // A screen reader hears the caption, then this line ("Recorded on : ...").
    item->setData(Qt::AccessibleDescriptionRole, description);
    item->setData(kImageRole, imageIndex);
    item->setData(kTagRole, tag);
    if (!file.isEmpty()) item->setData(kFileRole, file);
    item->setToolTip(caption + QLatin1Char('\n') + description);
    m_list->addItem(item);
    return m_list->count() - 1;
}

void GalleryGroup::clearItems() {
    m_list->clear();
}

QString GalleryGroup::itemCaption(int index) const {
    const auto* item = m_list->item(index);
    return item ? item->text() : QString();
}

QString GalleryGroup::itemDescription(int index) const {
    const auto* item = m_list->item(index);
    return item ? item->data(kDescriptionRole).toString() : QString();
}

int GalleryGroup::itemImageIndex(int index) const {
    const auto* item = m_list->item(index);
    return item ? item->data(kImageRole).toInt() : -1;
}

int GalleryGroup::itemTag(int index) const {
    const auto* item = m_list->item(index);
    return item ? item->data(kTagRole).toInt() : 0;
}

int GalleryGroup::checkedIndex() const {
    const auto selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void GalleryGroup::setCheckedIndex(int index) {
    if (index < 0) {
        m_list->clearSelection();
        return;
    }
    if (index >= m_list->count()) return;
    m_list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void GalleryGroup::setItemFile(int index, const QString& path) {
    if (auto* item = m_list->item(index)) item->setData(kFileRole, path);
}

QString GalleryGroup::itemFile(int index) const {
    const auto* item = m_list->item(index);
    return item ? item->data(kFileRole).toString() : QString();
}

void GalleryGroup::setItemToolTip(int index, const QString& text) {
    if (auto* item = m_list->item(index)) item->setToolTip(text);
}

QString GalleryGroup::itemToolTip(int index) const {
    const auto* item = m_list->item(index);
    return item ? item->toolTip() : QString();
}

void GalleryGroup::showItem(int index) {
    if (auto* item = m_list->item(index)) m_list->scrollToItem(item);
}

void GalleryGroup::editItem(int index, const QString& text) {
    auto* item = m_list->item(index);
    if (!item) return;
    m_list->scrollToItem(item);
    item->setData(kEditTextRole, text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_list->editItem(item);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

bool GalleryGroup::isEditing() const {
    return static_cast<const GalleryList*>(m_list)->editing();
}

namespace {

GalleryGroup::ItemColors workOutItemColors(const QPalette& palette, bool checked, bool hover) {
    GalleryGroup::ItemColors c;
    if (checked)
        c.background = palette.color(QPalette::Highlight).lighter(175);
    else if (hover)
        c.background = palette.color(QPalette::Highlight).lighter(190);
    const QColor ground = c.background.isValid() ? c.background : palette.color(QPalette::Base);
    c.caption = readableOn(palette.color(QPalette::WindowText), ground);
    // The secondary line is greyer than the caption, but never too pale to read.
    c.description = readableOn(palette.color(QPalette::Disabled, QPalette::WindowText), ground);
    return c;
}

}  // namespace

GalleryGroup::ItemColors GalleryGroup::itemColors(const QPalette& palette, bool checked,
                                                  bool hover) {
    // Every item's paint asks; the answer changes only with the palette (GUI thread only).
    static qint64 cachedFor = -1;
    static ItemColors cached[2][2];
    if (palette.cacheKey() != cachedFor) {
        for (int k = 0; k < 2; ++k)
            for (int h = 0; h < 2; ++h) cached[k][h] = workOutItemColors(palette, k, h);
        cachedFor = palette.cacheKey();
    }
    return cached[checked ? 1 : 0][hover ? 1 : 0];
}

void GalleryGroup::setAccentColor(const QColor& color) {
    m_header->setStyleSheet(QStringLiteral("QLabel#groupCaption { color: %1; }").arg(color.name()));
}

GalleryControl::GalleryControl(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QList<GalleryGroup*> GalleryControl::groups() const {
    return findChildren<GalleryGroup*>(Qt::FindDirectChildrenOnly);
}

GalleryGroup* GalleryControl::checkedGroup() const {
    for (auto* g : groups())
        if (g->checkedIndex() >= 0) return g;
    return nullptr;
}

void GalleryControl::childEvent(QChildEvent* event) {
    QFrame::childEvent(event);
    // ChildAdded comes from the QObject constructor when a group is created with the gallery as
    // its parent (as the window's generated layout code does); the group is no GalleryGroup yet
    // then, so the cast fails. ChildPolished comes once it is complete, before it is first shown,
    // so no double-click can come before the connection. Reparenting gives ChildAdded for a
    // complete group.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        if (auto* group = qobject_cast<GalleryGroup*>(event->child())) {
            connect(group, &GalleryGroup::itemDoubleClicked, this,
                    &GalleryControl::groupItemDoubleClicked, Qt::UniqueConnection);
        }
    } else if (event->removed()) {
        // A group moved to another gallery no longer speaks for this one.
        disconnect(event->child(), nullptr, this, nullptr);
    }
}

void GalleryControl::groupItemDoubleClicked() {
    // checkedGroup() gives the first group with a checked item, so the double-clicked item must
    // be the only checked one.
    auto* source = qobject_cast<GalleryGroup*>(sender());
    for (auto* g : groups())
        if (g != source) g->setCheckedIndex(-1);
    emit doubleClicked();
}

// A double-click that no list took: on a caption, or on a gallery whose groups are title strips.
void GalleryControl::mouseDoubleClickEvent(QMouseEvent*) {
    emit doubleClicked();
}
