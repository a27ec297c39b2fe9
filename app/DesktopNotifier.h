#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DetachedTasks;

// A notice for the user while the window is not in front: "Recording saved: ...", or what went
// wrong. With a folder, the notice offers to show it.
struct DesktopNotice {
    QString summary;
    QString body;
    QString folder;
};

// Shows notices outside the window. The window talks to this interface; tests give it a fake.
class Notifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Never waits: the notice is handed over in the background, and a desktop without a
    // notification service simply shows nothing.
    virtual void notify(const DesktopNotice& notice) = 0;

signals:
    // The user chose "Show in Folder" on a notice that offered `folder`.
    void showFolderWanted(const QString& folder);
};

// Notices through the desktop's notification service (org.freedesktop.Notifications on the
// session bus).
class DesktopNotifier : public Notifier {
    Q_OBJECT

public:
    // On the session bus, found in the background at the first notice: connecting to the bus is
    // a round trip the window does not wait for.
    explicit DesktopNotifier(QObject* parent = nullptr);
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void notify(const DesktopNotice& notice) override;

    // The action key of "Show in Folder" in the Notify call.
    static constexpr const char* kShowFolderAction = "show-folder";

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void subscribe();
    void send(const DesktopNotice& notice);

    std::optional<QDBusConnection> m_bus;
    std::unique_ptr<DetachedTasks> m_connect;  // finds the session bus
    QList<DesktopNotice> m_waiting;            // notices given before the bus was found
    bool m_subscribed = false;
    // Notices still on screen that offer a folder, by the service's id.
    QHash<uint, QString> m_folders;
};
