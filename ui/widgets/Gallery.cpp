#include "Gallery.h"

#include "icons/Icons.h"

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kDescriptionRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;

// Draws an item as its picture with the caption in bold and the description below it.
class GalleryItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 44};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        p->save();
        const bool checked = option.state & QStyle::State_Selected;
        const bool hover = option.state & QStyle::State_MouseOver;
        if (checked)
            p->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(175));
        else if (hover)
            p->fillRect(option.rect, option.palette.color(QPalette::Highlight).lighter(190));
        const QRect r = option.rect.adjusted(6, 0, -6, 0);
        const QPixmap pix = icons::image32(index.data(kImageRole).toInt());
        if (!pix.isNull()) p->drawPixmap(r.left(), r.top() + (r.height() - 32) / 2, pix);
        QFont bold = option.font;
        bold.setBold(true);
        const QRect text = r.adjusted(40, 4, 0, -4);
        p->setPen(option.palette.color(QPalette::WindowText));
        p->setFont(bold);
        p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        p->setFont(option.font);
        p->setPen(option.palette.color(QPalette::Disabled, QPalette::WindowText));
        p->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(kDescriptionRole).toString());
        p->restore();
    }
};

}  // namespace

GalleryGroup::GalleryGroup(QWidget* parent)
    : QWidget(parent), m_header(new QLabel(this)), m_list(new QListWidget(this)) {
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
    m_list->setItemDelegate(new GalleryItemDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::StrongFocus);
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
                          int tag) {
    // Filled before it joins the list: every change to an item already in a list notifies the
    // view, and a rebuild adds thousands of them.
    auto* item = new QListWidgetItem(caption);
    item->setData(kDescriptionRole, description);
    item->setData(kImageRole, imageIndex);
    item->setData(kTagRole, tag);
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
    // Double-clicks and right-clicks on a group's list belong to the whole gallery.
    if (event->added()) {
        if (auto* group = qobject_cast<GalleryGroup*>(event->child())) {
            group->list()->viewport()->installEventFilter(this);
            group->installEventFilter(this);
            group->list()->setContextMenuPolicy(Qt::NoContextMenu);
            group->setContextMenuPolicy(Qt::NoContextMenu);
        }
    }
}

bool GalleryControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The first click of the double-click has already checked the item under the mouse.
        emit doubleClicked();
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* w = qobject_cast<QWidget*>(watched);
        const auto* ce = static_cast<QContextMenuEvent*>(event);
        emit customContextMenuRequested(w ? mapFromGlobal(w->mapToGlobal(ce->pos())) : QPoint());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void GalleryControl::mouseDoubleClickEvent(QMouseEvent*) {
    emit doubleClicked();
}
