#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

// Horizontal dots that run across while active. Inactive it draws nothing and runs no timer,
// so it costs nothing while the recorder is idle or paused.
class ActivityIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool m_active = false;
    int m_phase = 0;
    QBasicTimer m_timer;
    QColor m_color{0x7E, 0x38, 0x78};
};
