// Notices through the desktop's notification service, against a service of the test's own on a
// private session bus.
#include "DesktopNotifier.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QVariantMap>

namespace {

// What a notification service receives; answers each notice with the next id from 7 on.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Call> calls;
    uint nextId = 7;

public slots:
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        calls.append({app, icon, summary, body, actions, hints, timeout});
        return nextId++;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

class NotifierTest : public ::testing::Test {
protected:
    QProcess daemon;
    QString address;
    FakeNotifications fake;

    void SetUp() override {
        // A bus of the test's own, that starts no services: only what the test registers runs.
        const QString dir = testenv::makeTempDir(QStringLiteral("bus"));
        QFile config(dir + QStringLiteral("/bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            QStringLiteral(
                R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                .arg(dir)
                .toUtf8());
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config.fileName(),
                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon (package dbus) is needed";
        ASSERT_TRUE(testenv::waitFor([&] { return daemon.canReadLine(); }, 5000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        QGuiApplication::setDesktopFileName(QStringLiteral("example.quorvel.VospaAudioRecorder"));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    QDBusConnection serve() {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("service"));
        EXPECT_TRUE(bus.isConnected());
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        return bus;
    }
    QDBusConnection client() {
        return QDBusConnection::connectToBus(address, QStringLiteral("client"));
    }
    static void announce(QDBusConnection& bus, const QString& name, const QVariantList& args) {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(args);
        ASSERT_TRUE(bus.send(signal));
    }
};

TEST_F(NotifierTest, SavedTakeOffersItsFolderAndAnswersOnlyItsOwnNotices) {
    QDBusConnection service = serve();
    DesktopNotifier notifier(client());
    QSignalSpy wanted(&notifier, &Notifier::showFolderWanted);
    notifier.notify({QStringLiteral("Recording saved: Rec 1.mp3 (1:05)"), QString(),
                     QStringLiteral("/music/takes")});
    ASSERT_TRUE(testenv::waitFor([&] { return fake.calls.size() == 1; }, 5000));
    const FakeNotifications::Call& call = fake.calls[0];
    EXPECT_EQ(call.app, QStringLiteral("Vospa Audio Recorder"));
    EXPECT_EQ(call.summary, QStringLiteral("Recording saved: Rec 1.mp3 (1:05)"));
    EXPECT_TRUE(call.body.isEmpty());
    EXPECT_EQ(call.actions,
              QStringList({QStringLiteral("show-folder"), QStringLiteral("Show in Folder")}));
    EXPECT_EQ(call.icon, QStringLiteral("example.quorvel.VospaAudioRecorder"));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("example.quorvel.VospaAudioRecorder"));
    EXPECT_EQ(call.timeout, -1);

    // Another program's notice (id 99), then a click on ours (7): only ours is acted on.
    announce(service, QStringLiteral("ActionInvoked"), {99u, QStringLiteral("show-folder")});
    announce(service, QStringLiteral("ActionInvoked"), {7u, QStringLiteral("show-folder")});
    ASSERT_TRUE(testenv::waitFor([&] { return !wanted.isEmpty(); }, 5000));
    testenv::spin(50);
    ASSERT_EQ(wanted.size(), 1);
    EXPECT_EQ(wanted[0][0].toString(), QStringLiteral("/music/takes"));

    // Once closed, a notice's id means nothing any more (the service may give it again).
    announce(service, QStringLiteral("NotificationClosed"), {7u, 2u});
    announce(service, QStringLiteral("ActionInvoked"), {7u, QStringLiteral("show-folder")});
    notifier.notify({QStringLiteral("Recording saved: Rec 2.mp3 (0:09)"), QString(),
                     QStringLiteral("/music/other")});
    ASSERT_TRUE(testenv::waitFor([&] { return fake.calls.size() == 2; }, 5000));
    announce(service, QStringLiteral("ActionInvoked"), {8u, QStringLiteral("show-folder")});
    ASSERT_TRUE(testenv::waitFor([&] { return wanted.size() >= 2; }, 5000));
    testenv::spin(50);
    ASSERT_EQ(wanted.size(), 2);
    EXPECT_EQ(wanted[1][0].toString(), QStringLiteral("/music/other"));
}

// As the window makes it: the session bus is found in the background, and notices given
// meanwhile are shown once it is, in their order.
TEST_F(NotifierTest, TheSessionBusIsFoundInTheBackgroundAndEarlyNoticesWait) {
    serve();
    // Each test runs in a process of its own: this is the first use of the session bus here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    DesktopNotifier notifier;
    notifier.notify({QStringLiteral("first"), QString(), QString()});
    notifier.notify({QStringLiteral("second"), QString(), QStringLiteral("/music")});
    ASSERT_TRUE(testenv::waitFor([&] { return fake.calls.size() == 2; }, 5000));
    EXPECT_EQ(fake.calls[0].summary, QStringLiteral("first"));
    EXPECT_EQ(fake.calls[1].summary, QStringLiteral("second"));
    notifier.notify({QStringLiteral("third"), QString(), QString()});
    ASSERT_TRUE(testenv::waitFor([&] { return fake.calls.size() == 3; }, 5000));
}

TEST_F(NotifierTest, AFaultOffersNothingToClick) {
    serve();
    DesktopNotifier notifier(client());
    notifier.notify({QStringLiteral("The recording could not be saved."), QString(), QString()});
    ASSERT_TRUE(testenv::waitFor([&] { return fake.calls.size() == 1; }, 5000));
    EXPECT_EQ(fake.calls[0].summary, QStringLiteral("The recording could not be saved."));
    EXPECT_TRUE(fake.calls[0].actions.isEmpty());
}

TEST_F(NotifierTest, WithoutAServiceOrABusNothingIsShownAndNothingWaits) {
    // A bus where no notification service runs: the call fails in the background.
    {
        DesktopNotifier notifier(client());
        QElapsedTimer took;
        took.start();
        notifier.notify(
            {QStringLiteral("Recording saved: a.mp3 (0:01)"), QString(), QStringLiteral("/tmp")});
        // A call that waited for its answer would wait up to D-Bus's 25 s timeout.
        EXPECT_LT(took.elapsed(), 2000);
        testenv::spin(200);
    }
    // No bus at all.
    DesktopNotifier notifier(QDBusConnection(QStringLiteral("no such bus")));
    notifier.notify({QStringLiteral("Recording saved: a.mp3 (0:01)"), QString(), QString()});
    EXPECT_TRUE(fake.calls.isEmpty());
}

}  // namespace

#include "desktop_notifier_test.moc"
