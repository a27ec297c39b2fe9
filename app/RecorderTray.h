#pragma once

#include <QIcon>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The recorder in the desktop's tray: an icon that tells idle, recording and paused apart, a
// tooltip with the state and the recorded time, and a menu with the window's commands. It only
// shows and asks; what the commands do is the window's business.
class RecorderTray : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Recording, Paused, Saving };

    explicit RecorderTray(QObject* parent = nullptr);
    ~RecorderTray() override;

    void show();
    // The icon, the tooltip and the Pause/Resume caption follow the take.
    void setState(State state, int recordedSeconds);
    State state() const { return m_state; }
    // Which commands can be given now: the same as the window's buttons.
    void setCommandsEnabled(bool start, bool pause, bool stop);

    QSystemTrayIcon* trayIcon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }
    QAction* startAction() const { return m_start; }
    QAction* pauseAction() const { return m_pause; }
    QAction* stopAction() const { return m_stop; }
    QAction* showAction() const { return m_show; }
    QAction* quitAction() const { return m_quit; }

    // The pictures for each state, also for tests that tell them apart.
    static QIcon iconFor(State state);

signals:
    void startWanted();
    void pauseWanted();
    void stopWanted();
    // A click on the icon or "Show window".
    void showWanted();
    void quitWanted();
    // The menu is about to open: its commands should be brought up to date.
    void menuAboutToShow();

private:
    QSystemTrayIcon* m_icon;
    QMenu* m_menu;
    QAction* m_start;
    QAction* m_pause;
    QAction* m_stop;
    QAction* m_show;
    QAction* m_quit;
    State m_state = State::Idle;
    int m_seconds = -1;
};
