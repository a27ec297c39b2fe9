#include "ActivityIndicator.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>
#include <QtMath>

namespace {
constexpr int kDotLagMs = ActivityIndicator::kCycleMs / 20;  // how far each dot trails
}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It paints its own ground (the window's, as its parent would), so a frame repaints the
    // dots' few pixels and nothing behind them.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ActivityIndicator::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    m_since.start();
    m_frameAt = 0;
    if (active && !m_clock && !m_framedByOwner)
        m_timer.start(kFrameMs, this);
    else
        m_timer.stop();
    update();
}

void ActivityIndicator::setColor(const QColor& color) {
    m_color = color;
    m_dot = QPixmap();
    update();
}

void ActivityIndicator::setFrameClock(QTimer* clock) {
    disconnect(m_clockConnection);
    m_clock = clock;
    if (clock) {
        m_timer.stop();
        m_clockConnection = connect(clock, &QTimer::timeout, this, &ActivityIndicator::frame);
    } else if (m_active && !m_framedByOwner) {
        m_timer.start(kFrameMs, this);
    }
}

void ActivityIndicator::setFramedByOwner(bool byOwner) {
    m_framedByOwner = byOwner;
    if (byOwner)
        m_timer.stop();
    else if (m_active && !m_clock)
        m_timer.start(kFrameMs, this);
}

void ActivityIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) return QWidget::timerEvent(event);
    frame();
}

void ActivityIndicator::frame() {
    if (!m_active) return;
    // Only the stretch where the dots were and where they go: the rest of the strip stays as it
    // is. One rectangle rather than one per dot, which would reach the screen piece by piece.
    m_frameAt = m_since.elapsed();
    const Dots next = dotsAt(m_frameAt);
    QRect changed;
    for (int i = 0; i < kDots; ++i) changed |= m_shown[std::size_t(i)] | next[std::size_t(i)];
    m_shown = next;
    update(changed);
}

qreal ActivityIndicator::dotSize() const {
    return qMin(6, height() - 2);
}

QRectF ActivityIndicator::dotAt(qint64 now, int i) const {
    const qreal d = dotSize();
    const qreal span = width() + kDots * d * 2;
    // Each dot trails the one before it; the group slows down in the middle of the run.
    const qint64 at = (now - i * kDotLagMs) % kCycleMs;
    const qreal t = qreal(at < 0 ? at + kCycleMs : at) / kCycleMs;
    const qreal eased = t < 0.5 ? 0.5 * (1 - (1 - 2 * t) * (1 - 2 * t) * (1 - 2 * t))
                                : 0.5 + 0.5 * (2 * t - 1) * (2 * t - 1) * (2 * t - 1);
    const qreal x = eased * span - kDots * d;
    return QRectF(x, (height() - d) / 2.0, d, d);
}

ActivityIndicator::Dots ActivityIndicator::dotsAt(qint64 now) const {
    Dots dots;
    // A pixel around each dot for its antialiased edge.
    for (int i = 0; i < kDots; ++i)
        dots[std::size_t(i)] = dotAt(now, i).toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
    return dots;
}

void ActivityIndicator::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    for (const QRect& r : event->region()) p.fillRect(r, palette().brush(backgroundRole()));
    if (!m_active) return;
    // One dot drawn once, then copied: cheaper than an antialiased ellipse five times a frame.
    const qreal ratio = devicePixelRatioF();
    const qreal d = dotSize();
    if (m_dot.isNull() || !qFuzzyCompare(m_dot.devicePixelRatio(), ratio) ||
        m_dot.width() != qCeil(d * ratio)) {
        m_dot = QPixmap(qCeil(d * ratio), qCeil(d * ratio));
        m_dot.setDevicePixelRatio(ratio);
        m_dot.fill(Qt::transparent);
        QPainter dp(&m_dot);
        dp.setRenderHint(QPainter::Antialiasing);
        dp.setPen(Qt::NoPen);
        dp.setBrush(m_color);
        dp.drawEllipse(QRectF(0, 0, d, d));
    }
    // The frame's time, so that the dots land inside what frame() marked as changed.
    for (int i = 0; i < kDots; ++i) p.drawPixmap(dotAt(m_frameAt, i).topLeft(), m_dot);
    m_shown = dotsAt(m_frameAt);
}
