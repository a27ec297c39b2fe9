#include "ActivityIndicator.h"

#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

namespace {
constexpr int kDots = 5;
constexpr int kDotLagMs = ActivityIndicator::kCycleMs / 20;  // how far each dot trails
}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    m_since.start();
    if (active && !m_clock)
        m_timer.start(kFrameMs, this);
    else
        m_timer.stop();
    update();
}

void ActivityIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ActivityIndicator::setFrameClock(QTimer* clock) {
    disconnect(m_clockConnection);
    m_clock = clock;
    if (clock) {
        m_timer.stop();
        m_clockConnection = connect(clock, &QTimer::timeout, this, &ActivityIndicator::onFrame);
    } else if (m_active) {
        m_timer.start(kFrameMs, this);
    }
}

void ActivityIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) return QWidget::timerEvent(event);
    onFrame();
}

void ActivityIndicator::onFrame() {
    if (m_active) update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    if (!m_active) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const qreal d = qMin(6, height() - 2);
    const qreal span = width() + kDots * d * 2;
    const qint64 now = m_since.elapsed();
    for (int i = 0; i < kDots; ++i) {
        // Each dot trails the one before it; the group slows down in the middle of the run.
        const qint64 at = (now - i * kDotLagMs) % kCycleMs;
        const qreal t = qreal(at < 0 ? at + kCycleMs : at) / kCycleMs;
        const qreal eased = t < 0.5 ? 0.5 * (1 - (1 - 2 * t) * (1 - 2 * t) * (1 - 2 * t))
                                    : 0.5 + 0.5 * (2 * t - 1) * (2 * t - 1) * (2 * t - 1);
        const qreal x = eased * span - kDots * d;
        p.drawEllipse(QRectF(x, (height() - d) / 2.0, d, d));
    }
}
