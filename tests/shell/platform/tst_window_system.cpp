#include "fetched.h"
#include "platform/window_system.h"

#include <QtTest>

// The window-system plugin the programs ask for: X11 in a Wayland session that offers
// an X display, the user's own choice always, and otherwise Qt's.
class TestWindowSystem : public QObject {
    Q_OBJECT
private slots:
    void platformToPrefer_data()
    {
        QTest::addColumn<QByteArray>("userChoice");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<bool>("xReachable");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("Wayland with XWayland")
            << QByteArray() << QByteArray("wayland-0") << true << QByteArray("xcb");
        QTest::newRow("Wayland alone")
            << QByteArray() << QByteArray("wayland-0") << false << QByteArray();
        QTest::newRow("X11 session") << QByteArray() << QByteArray() << true << QByteArray();
        QTest::newRow("the user's Wayland")
            << QByteArray("wayland") << QByteArray("wayland-0") << true << QByteArray();
        QTest::newRow("the user's X11")
            << QByteArray("xcb") << QByteArray("wayland-0") << true << QByteArray();
    }
    void platformToPrefer()
    {
        bool asked = false;
        const QByteArray chosen = platform::platformToPrefer(
            FETCHED(QByteArray, userChoice), FETCHED(QByteArray, waylandDisplay), [&] {
                asked = true;
                return FETCHED(bool, xReachable);
            });
        QCOMPARE(chosen, FETCHED(QByteArray, chosen));
        // The X server is asked only in a Wayland session the user left to us.
        QCOMPARE(asked, FETCHED(QByteArray, userChoice).isEmpty() &&
                            !FETCHED(QByteArray, waylandDisplay).isEmpty());
    }

    void unreachableDisplays()
    {
        QVERIFY(!platform::xDisplayReachable(QByteArray()));
        QVERIFY(!platform::xDisplayReachable(":65000"));
    }
};

QTEST_MAIN(TestWindowSystem)
#include "tst_window_system.moc"
