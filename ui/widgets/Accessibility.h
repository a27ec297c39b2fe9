#pragma once

class QAbstractButton;

// What screen readers learn beyond Qt's own descriptions of the widgets: the level meter's value,
// the announcer's alerts, and whether a button that folds part of the window away has it open.
namespace a11y {

// Registers the program's accessible interfaces with Qt; called by the widgets that need them.
void installInterfaces();

// Marks `button` as folding part of the window in and out: it is announced as expandable, and
// as expanded or collapsed as `expanded` says. Call again when the state changes.
void setExpanded(QAbstractButton* button, bool expanded);

}  // namespace a11y
