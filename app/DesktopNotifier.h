#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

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
    explicit DesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    void notify(const DesktopNotice& notice) override;

    // The action key of "Show in Folder" in the Notify call.
    static constexpr const char* kShowFolderAction = "show-folder";

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    void subscribe();

    QDBusConnection m_bus;
    bool m_subscribed = false;
    // Notices still on screen that offer a folder, by the service's id.
    QHash<uint, QString> m_folders;
};
