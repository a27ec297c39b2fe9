#include "Accessibility.h"

#include "Announcer.h"
#include "LevelMeter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

const char* const kExpandedProperty = "vospaExpanded";

// The meter as a progress bar (Qt has no level bar role) whose value is the louder channel's level
// in dBFS.
class LevelMeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LevelMeterAccessible(LevelMeter* meter)
        : QAccessibleWidget(meter, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return double(meter()->loudestDb()); }
    void setCurrentValue(const QVariant&) override {}  // shows, never takes, a level
    QVariant maximumValue() const override { return 0.0; }
    QVariant minimumValue() const override { return LevelMeter::kFloorDb; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    LevelMeter* meter() const { return static_cast<LevelMeter*>(widget()); }
};

// The announcer as an alert named by what it says.
class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* a) : QAccessibleWidget(a, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<Announcer*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// A push button that folds part of the window away: a button that is expandable and expanded or
// collapsed, and presses as any button does.
class ExpanderAccessible : public QAccessibleWidget {
public:
    explicit ExpanderAccessible(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        const bool expanded = button()->property(kExpandedProperty).toBool();
        s.expanded = expanded;
        s.collapsed = !expanded;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && button()->isEnabled())
            button()->animateClick();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* meter = qobject_cast<LevelMeter*>(object)) return new LevelMeterAccessible(meter);
    if (auto* announcer = qobject_cast<Announcer*>(object))
        return new AnnouncerAccessible(announcer);
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && button->property(kExpandedProperty).isValid())
        return new ExpanderAccessible(button);
    return nullptr;
}

}  // namespace

namespace a11y {

void installInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setExpanded(QAbstractButton* button, bool expanded) {
    installInterfaces();
    const QVariant before = button->property(kExpandedProperty);
    button->setProperty(kExpandedProperty, expanded);
    if (!before.isValid()) {
        // Qt may have described the button already (a tooltip set while the window was built):
        // that plain description goes, so the next look at it is an expander's.
        QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(button);
        if (plain && !dynamic_cast<ExpanderAccessible*>(plain))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(plain));
    }
    if (before.isValid() && before.toBool() != expanded) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(button, changed);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace a11y
