#include "ActivityIndicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace {
constexpr int kDots = 5;
constexpr int kSteps = 60;
constexpr int kFrameMs = 40;
}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    m_phase = 0;
    if (active)
        m_timer.start(kFrameMs, this);
    else
        m_timer.stop();
    update();
}

void ActivityIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ActivityIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) return QWidget::timerEvent(event);
    m_phase = (m_phase + 1) % kSteps;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    if (!m_active) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const qreal d = qMin(6, height() - 2);
    const qreal span = width() + kDots * d * 2;
    for (int i = 0; i < kDots; ++i) {
        // Each dot trails the one before it; the group slows down in the middle of the run.
        const qreal t = qreal((m_phase + kSteps - i * 3) % kSteps) / kSteps;
        const qreal eased = t < 0.5 ? 0.5 * (1 - (1 - 2 * t) * (1 - 2 * t) * (1 - 2 * t))
                                    : 0.5 + 0.5 * (2 * t - 1) * (2 * t - 1) * (2 * t - 1);
        const qreal x = eased * span - kDots * d;
        p.drawEllipse(QRectF(x, (height() - d) / 2.0, d, d));
    }
}
