/*
 * Shows notices through the desktop notification service on D-Bus without blocking the caller.
 * notify sends at once when a bus is known. Otherwise it queues the notice, and the first queued
 * notice starts a background lookup of the session bus whose reply stores the bus and sends the
 * queue in order. send makes an asynchronous Notify call, subscribes once to the service's
 * ActionInvoked and NotificationClosed signals, and maps each returned id to the notice's folder.
 * A "Show in Folder" action on a mapped id emits showFolderWanted, and closing a notice drops its
 * id.
 */
#include "DesktopNotifier.h"

#include "AppLogging.h"
#include "DetachedTask.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

#include <utility>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

// m_bus stays empty here, so the first notify starts the background lookup.
DesktopNotifier::DesktopNotifier(QObject* parent) : Notifier(parent) {}

// With a bus given, m_bus is set from the start, so notify sends at once and never starts a
// lookup.
DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : Notifier(parent), m_bus(bus) {}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::subscribe() {
    // Without this guard each send would connect again, and every signal would reach the slots
    // once per connection.
    if (m_subscribed) return;
    m_subscribed = true;
    // The service announces every notice's actions and closing to all its clients; only our
    // own ids are acted on. No sender is named: naming the service would make Qt ask the bus for
    // its owner, a call that waits.
    m_bus->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString)));
    m_bus->connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::notify(const DesktopNotice& notice) {
    if (m_bus) return send(notice);
    m_waiting.append(notice);
    // Later notices only join the queue; one lookup serves them all.
    if (m_connect) return;
    m_connect = std::make_unique<DetachedTasks>();
    m_connect->run<QDBusConnection>([] { return QDBusConnection::sessionBus(); },
                                    [this](QDBusConnection bus) {
                                        m_bus = bus;
                                        // Takes the queue and leaves m_waiting empty, then sends
                                        // the notices in the order they were given.
                                        const QList<DesktopNotice> waiting =
                                            std::exchange(m_waiting, {});
                                        for (const DesktopNotice& n : waiting) send(n);
                                    });
}

void DesktopNotifier::send(const DesktopNotice& notice) {
    // A bus object that is not connected drops the notice. Each queued notice logs its own line
    // here.
    if (!m_bus->isConnected()) {
        qCDebug(lcApp) << "no session bus: notice not shown:" << notice.summary;
        return;
    }
    subscribe();
    QStringList actions;
    // The action list alternates key and label, here ["show-folder", "Show in Folder"]. Only
    // notices with a folder get the action.
    if (!notice.folder.isEmpty())
        actions << QString::fromLatin1(kShowFolderAction) << tr("Show in Folder");
    QVariantMap hints;
    const QString desktopEntry = QGuiApplication::desktopFileName();
    // The hint is added only when the application has a desktop file name, and the same value goes
    // out as the icon name.
    if (!desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify takes, in order: app name, id to replace (0 means a new notice), icon, summary, body,
    // actions, hints and expiry in milliseconds (-1 leaves the expiry to the server).
    call << tr("Vospa Audio Recorder") << uint(0) << desktopEntry << notice.summary << notice.body
         << actions << hints << int(-1);
    // The watcher is parented to the notifier and freed with deleteLater once its reply is read.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    // The folder is copied into the lambda so that the reply does not depend on the caller's
    // notice.
    const QString folder = notice.folder;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    // No notification service runs: the window's own box is all there is.
                    qCDebug(lcApp) << "notice not shown:" << reply.error().message();
                    return;
                }
                // Only notices that offered a folder are mapped, so actions on any other id are
                // ignored.
                if (!folder.isEmpty()) m_folders.insert(reply.value(), folder);
            });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    // With no sender filter, actions from every client's notices arrive here; unknown keys and ids
    // stop at these checks.
    if (action != QLatin1String(kShowFolderAction)) return;
    const auto it = m_folders.constFind(id);
    if (it == m_folders.constEnd()) return;
    qCDebug(lcApp) << "notice" << id << "asks to show" << *it;
    emit showFolderWanted(*it);
}

void DesktopNotifier::onClosed(uint id, uint) {
    // The close reason is not used, and removing an id that was never mapped does nothing.
    m_folders.remove(id);
}
