#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>

class QTimer;

// Horizontal dots that run across while active. Inactive it shows only the window's ground and
// runs no timer, so it costs nothing while the recorder is idle or paused.
//
// The dots' position follows the time since activation, not a frame count, so the animation
// keeps its pace at any frame rate. By default the indicator repaints on a timer of its own;
// setFrameClock() lets it repaint on a timer the window already runs, and setFramedByOwner() on
// the owner's own calls, so that it is painted in one pass with whatever else moves.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameMs = 50;    // own repaint interval when no clock is given
    static constexpr int kCycleMs = 2400;  // one run of the dots across
    static constexpr int kDots = 5;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setColor(const QColor& color);
    // Repaint on each timeout of `clock` instead of an own timer. The clock's owner runs it while
    // the indicator is active; null goes back to the own timer.
    void setFrameClock(QTimer* clock);
    // No timer at all: the owner calls frame() for each frame while the indicator is active.
    void setFramedByOwner(bool byOwner);
    // Moves the dots on to the present time, repainting only where they were and where they go.
    void frame();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    using Dots = std::array<QRect, kDots>;
    qreal dotSize() const;
    QRectF dotAt(qint64 now, int i) const;
    Dots dotsAt(qint64 now) const;

    bool m_active = false;
    bool m_framedByOwner = false;
    QElapsedTimer m_since;
    qint64 m_frameAt = 0;  // the time the dots are painted at
    Dots m_shown;          // where they were painted last
    QBasicTimer m_timer;
    QPointer<QTimer> m_clock;
    QMetaObject::Connection m_clockConnection;
    QColor m_color{0x7E, 0x38, 0x78};
    QPixmap m_dot;  // one dot in m_color, at the screen's pixel ratio
};
