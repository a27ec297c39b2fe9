#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QTimer;

// Horizontal dots that run across while active. Inactive it draws nothing and runs no timer,
// so it costs nothing while the recorder is idle or paused.
//
// The dots' position follows the time since activation, not a frame count, so the animation
// keeps its pace at any frame rate. By default the indicator repaints on a timer of its own;
// setFrameClock() lets it repaint on a timer the window already runs (the level meter's), so
// both are painted in one pass instead of two.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameMs = 50;    // own repaint interval when no clock is given
    static constexpr int kCycleMs = 2400;  // one run of the dots across

    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setColor(const QColor& color);
    // Repaint on each timeout of `clock` instead of an own timer. The clock's owner runs it while
    // the indicator is active; null goes back to the own timer.
    void setFrameClock(QTimer* clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void onFrame();

    bool m_active = false;
    QElapsedTimer m_since;
    QBasicTimer m_timer;
    QPointer<QTimer> m_clock;
    QMetaObject::Connection m_clockConnection;
    QColor m_color{0x7E, 0x38, 0x78};
};
