/*
 * Tests the colour helpers that pick text and alert colours from a background's lightness. Also
 * checks that KeepFormOnScreen brings a far-off window inside the work area. The last case saves a
 * maximized window's placement to an ini file and restores it into a new window. Each slot builds
 * its own widgets and, where needed, an ini file in a temporary directory, so the cases share no
 * state.
 */
#include "app/AppIniClass.h"
#include "forms/FormPlacement.h"
#include "forms/VelLibWindows.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestVelLibWindows : public QObject
{
    Q_OBJECT

private slots:
    void contrastText_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("alert");
        // Dark backgrounds get white text and the light red alert; light ones get black text and
        // the strong red. Pure blue counting as dark while pure red counts as light shows the
        // channels are weighted, not averaged.
        const QColor black(Qt::black), white(Qt::white), lightRed(0xF8, 0xA6, 0xA6), strongRed(0xEA, 0x33, 0x23);
        QTest::addRow("white background") << QColor(Qt::white) << black << strongRed;
        QTest::addRow("black background") << QColor(Qt::black) << white << lightRed;
        QTest::addRow("pure blue is dark by the weights") << QColor(Qt::blue) << white << lightRed;
        QTest::addRow("pure red is light by the weights") << QColor(Qt::red) << black << strongRed;
        // Grey 128 is dark and grey 129 is light, so the lightness threshold lies between these
        // two values.
        QTest::addRow("mid grey is dark") << QColor(128, 128, 128) << white << lightRed;
        QTest::addRow("just below the threshold") << QColor(129, 129, 129) << black << strongRed;
    }
    void contrastText()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(QColor, alert);
        QCOMPARE(ContrastTextColor(background), text);
        QCOMPARE(AlertTextColor(background), alert);
    }

    void keepFormOnScreenMovesAWindowBackIn()
    {
        QWidget form;
        form.resize(300, 200);
        // Starts far outside any plausible work area, so clamping must move the window on both
        // axes.
        form.move(5000, 5000);
        KeepFormOnScreen(&form);
        const QRect work = form.screen()->availableGeometry();
        QVERIFY(work.contains(QRect(form.pos(), form.size())));
    }

    void placementSurvivesARestart()
    {
        QTemporaryDir dir;
        TAppIni ini;
        ini.SetFileName(dir.filePath(QStringLiteral("Data.ini")));
        // Min/max hints are given so the window manager accepts the maximize request.
        QWidget form(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint);
        form.setGeometry(40, 50, 320, 240);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
        // State 1 stands for maximized here. The stored width stays 320, so the normal geometry is
        // saved, not the maximized size.
        QVERIFY(SaveFormPlacement(ini, form, false, QStringLiteral("TTestForm")));
        QCOMPARE(ini.ReadInteger(QStringLiteral("TTestFormState"), -1), 1);
        QCOMPARE(ini.ReadInteger(QStringLiteral("TTestFormWidth"), -1), 320);

        QWidget again(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint);
        RestoreFormPlacement(ini, again, false, QStringLiteral("TTestForm"));
        // The restore only sets the maximized state; the window is not shown until the next lines.
        QVERIFY(again.windowState().testFlag(Qt::WindowMaximized));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Leaving the maximized state must fall back to the saved normal rectangle, not to a
        // default size.
        again.showNormal();
        QTRY_COMPARE(again.geometry(), QRect(40, 50, 320, 240));
    }
};

QTEST_MAIN(TestVelLibWindows)
#include "tst_vellibwindows.moc"
