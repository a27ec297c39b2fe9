#include "Announcer.h"

#include "Accessibility.h"

#include <QTimer>

Announcer::Announcer(QWidget* parent) : QLabel(parent), m_hide(new QTimer(this)) {
    a11y::installInterfaces();
    // Seen by screen readers only: sighted users see the same facts on the window itself.
    setFixedWidth(0);
    m_hide->setSingleShot(true);
    m_hide->setInterval(kShownMs);
    connect(m_hide, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void Announcer::announce(const QString& text) {
    if (text.isEmpty()) return;
    m_last = text;
    // Hidden first, so that a second announcement while the first still shows appears again.
    hide();
    setText(text);
    show();
    m_hide->start();
}
