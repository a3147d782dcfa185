/*
 * Checks that ZEVOSystemActivity takes and gives back a screen saver inhibition over D-Bus,
 * without touching the desktop's session. Each test starts its own dbus-daemon in a temporary
 * folder, and one connection to it serves both sides: the fake screen saver is exported on it and
 * the activity calls through it. The fake notes its calls as text, which the tests compare with
 * what begin() and end() should have sent. A test that wants the service calls offerScreenSaver()
 * before begin().
 */
#include "ZEVOSystemActivity.h"

#include "EndsWithTest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's screen saver on a private bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        // The cookie must differ from 0, which is what the activity reports when no service
        // answered.
        return 42;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class SystemActivity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The modifier runs in the child process before the daemon's program is loaded, so it has
        // to be set before start().
        daemon.setChildProcessModifier(tsl::test::endWithTest);
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--address=unix:path=") + dir.filePath(QStringLiteral("bus"))});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        // The daemon prints its address on standard output, and connecting needs that line; a
        // started process alone may not have written it yet.
        ASSERT_TRUE(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("activity")));
        ASSERT_TRUE(bus->isConnected());
    }
    void TearDown() override
    {
        // The connection is known to Qt by its name for the whole process. Were the name not
        // released here, the next test's connectToBus would get this old connection, whose daemon
        // has ended.
        bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("activity"));
        daemon.terminate();
        daemon.waitForFinished(5000);
    }
    void offerScreenSaver()
    {
        ASSERT_TRUE(bus->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                        QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    QTemporaryDir dir;
    QProcess daemon;
    std::unique_ptr<QDBusConnection> bus;
    FakeScreenSaver screenSaver;
};

TEST_F(SystemActivity, HoldsAnInhibitionOnceAndEndsIt)
{
    offerScreenSaver();
    ZEVOSystemActivity activity(*bus);
    activity.begin("Vorlane App Started Tool");
    // The repeated begin() and the repeated end() send nothing: the record holds one Inhibit and
    // one UnInhibit.
    activity.begin("Vorlane App Started Tool");
    EXPECT_TRUE(activity.isHeld());
    EXPECT_EQ(activity.cookie(), 42u);
    activity.end();
    activity.end();
    EXPECT_FALSE(activity.isHeld());
    EXPECT_EQ(screenSaver.calls, (QStringList {"Inhibit Tessaline: Vorlane App Started Tool", "UnInhibit 42"}));
}

TEST_F(SystemActivity, WithoutTheServiceNothingIsHeldOnTheBus)
{
    ZEVOSystemActivity activity(*bus);
    activity.begin("Vorlane App Started Tool");
    // Being held follows begin() and end() even when no service took the inhibition; only the
    // cookie stays 0.
    EXPECT_TRUE(activity.isHeld());
    EXPECT_EQ(activity.cookie(), 0u);
    activity.end();
    EXPECT_FALSE(activity.isHeld());
    EXPECT_TRUE(screenSaver.calls.isEmpty());
}

TEST_F(SystemActivity, AnActivityStillHeldIsEndedWithIt)
{
    offerScreenSaver();
    {
        ZEVOSystemActivity activity(*bus);
        activity.begin("reason");
    }
    EXPECT_EQ(screenSaver.calls.size(), 2);
    EXPECT_EQ(screenSaver.calls.value(1), QStringLiteral("UnInhibit 42"));
}

} // namespace

#include "test_SystemActivity.moc"
