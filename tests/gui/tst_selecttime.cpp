/*
 * Tests the time picker popup. It opens under or above a time editor, lays out its hour and minute
 * grids by the locale's hour format, writes every cell click straight into the editor, and keeps
 * the last click however it is closed. Each test builds a THost window with an editor placed in
 * the screen's work area, makes a TSelectTimeForm from a TTimeFormat read from a locale, and calls
 * Popup on the editor before checking grids, labels and the editor's time. cleanup resets the
 * default locale and clears the language texts so one test's settings cannot leak into the next.
 */
#include "alarms/TimeFormat.h"
#include "lang/VelLanguages.h"
#include "ui/SelectTime.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>

namespace {

// One cell to click. Row and Column index the grid that Minutes picks, in the same order as
// QTableWidget::item.
struct TCell
{
    bool Minutes = false; ///< the minute grid, else the hour grid
    int Row = 0;
    int Column = 0;
};

/// A window with a time editor in it, placed where the test wants it on the screen.
struct THost
{
    explicit THost(QPoint place)
    {
        // The geometry is set before show, so the window first appears at the place the test
        // chose.
        Window.setGeometry(QRect(place, QSize(200, 60)));
        Edit = new QTimeEdit(&Window);
        Edit->setGeometry(10, 10, 120, 25);
        Edit->setDisplayFormat(QStringLiteral("HH:mm"));
        Window.show();
    }
    QWidget Window;
    QTimeEdit* Edit;
};

// availableGeometry leaves out panels and task bars, so placement tests measure against the space
// a popup may really use.
QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QTableWidget* GridOf(TSelectTimeForm& picker, bool minutes)
{
    return minutes ? picker.gridMin : picker.gridHour;
}

void ClickCell(TSelectTimeForm& picker, const TCell& cell)
{
    QTableWidget* grid = GridOf(picker, cell.Minutes);
    // visualRect is in viewport coordinates, so the click goes to the viewport at the cell's
    // centre rather than to the table widget.
    const QRect place = grid->visualRect(grid->model()->index(cell.Row, cell.Column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, place.center());
}

// Every row must hold an item in the given column, since item() gives null for an empty cell and
// the text call would then fail.
QStringList ColumnTexts(const QTableWidget* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->item(row, column)->text();
    return texts;
}

} // namespace

// Needed so QList<TCell> can serve as a data column in everyClickSetsTheTimeAtOnce.
Q_DECLARE_METATYPE(TCell)

class TestSelectTime : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The C locale and an empty text table are the state every test starts from.
        QLocale::setDefault(QLocale::c());
        Lang().Clear();
    }

    void hourGridFollowsTheUsersHourFormat_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("morning");
        QTest::addColumn<QStringList>("afternoon");
        QTest::addColumn<QString>("firstHeading");
        QTest::addColumn<bool>("secondHeadingShown");

        // A 12-hour clock starts each half-day at 12, so both columns carry the same labels.
        const QStringList twelve = {"12", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
        QTest::addRow("a 12-hour format shows 12, 1 ... 11 under AM and PM")
            << "en_US" << twelve << twelve << "AM" << true;
        QTest::addRow("a two-digit 24-hour format shows 00 ... 23 under Hours")
            << "de_DE"
            << QStringList{"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11"}
            << QStringList{"12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"}
            << "Hours" << false;
        QTest::addRow("a one-digit 24-hour format shows 0 ... 23 under Hours")
            << "fi_FI" << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}
            << QStringList{"12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"}
            << "Hours" << false;
    }

    void hourGridFollowsTheUsersHourFormat()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, morning);
        QFETCH(QStringList, afternoon);
        QFETCH(QString, firstHeading);
        QFETCH(bool, secondHeadingShown);

        // The default locale and the format are both set from the same name, so the texts the
        // picker formats and its grid layout agree.
        QLocale::setDefault(QLocale(locale));
        const TTimeFormat format = ReadTimeFormat(QLocale(locale));
        THost host(WorkArea().topLeft() + QPoint(20, 20));
        TSelectTimeForm picker(format);
        picker.Popup(host.Edit);

        QCOMPARE(ColumnTexts(picker.gridHour, 0), morning);
        QCOMPARE(ColumnTexts(picker.gridHour, 1), afternoon);
        QCOMPARE(picker.lblAM->text(), firstHeading);
        // Only a 12-hour format shows the PM heading; in a 24-hour format the single heading is
        // stretched across the whole hour grid.
        QCOMPARE(picker.lblPM->isVisible(), secondHeadingShown);
        if (secondHeadingShown)
            QCOMPARE(picker.lblPM->text(), QStringLiteral("PM"));
        else
            QCOMPARE(picker.lblAM->width(), picker.gridHour->width());
        // The minute grid holds minute = column * 10 + row: row 5, column 0 gives 05, and row 9,
        // column 5 gives 59.
        QCOMPARE(picker.gridMin->item(5, 0)->text(), QStringLiteral("05"));
        QCOMPARE(picker.gridMin->item(9, 5)->text(), QStringLiteral("59"));
        QCOMPARE(picker.lblMinutes->text(), QStringLiteral("Minutes"));
        // DAWNBELL_GRAB_DIR keeps a picture of the picker, to look at.
        if (const QString folder = qEnvironmentVariable("DAWNBELL_GRAB_DIR"); !folder.isEmpty())
            picker.grab().save(folder + QStringLiteral("/selecttime-") + locale + ".png");
    }

    void headingsAndButtonInTheCurrentLanguage()
    {
        // Texts 86, 87 and 15 are the ones the picker uses for its hour heading, minute heading
        // and OK button, as the checks below show.
        Lang().SetText(86, QStringLiteral("Stunden"));
        Lang().SetText(87, QStringLiteral("Minuten"));
        Lang().SetText(15, QStringLiteral("Gut"));
        const TTimeFormat format = ReadTimeFormat(QLocale(QStringLiteral("de_DE")));
        THost host(WorkArea().topLeft() + QPoint(20, 20));
        TSelectTimeForm picker(format);
        picker.Popup(host.Edit);
        QCOMPARE(picker.lblAM->text(), QStringLiteral("Stunden"));
        QCOMPARE(picker.lblMinutes->text(), QStringLiteral("Minuten"));
        QCOMPARE(picker.btnOK->text(), QStringLiteral("Gut"));
    }

    void opensOnTheEditorsTimeWithoutChangingIt()
    {
        const TTimeFormat format = ReadTimeFormat(QLocale(QStringLiteral("de_DE")));
        THost host(WorkArea().topLeft() + QPoint(20, 20));
        host.Edit->setTime(QTime(17, 45));
        QSignalSpy changes(host.Edit, &QTimeEdit::timeChanged);
        TSelectTimeForm picker(format);
        picker.Popup(host.Edit);

        QVERIFY(picker.isVisible());
        // 17:45 selects hour column 1 (afternoon), row 17 - 12 = 5, and minute column 4, row 5,
        // for 4 * 10 + 5 = 45.
        QCOMPARE(picker.gridHour->currentColumn(), 1);
        QCOMPARE(picker.gridHour->currentRow(), 5);
        QCOMPARE(picker.gridMin->currentColumn(), 4);
        QCOMPARE(picker.gridMin->currentRow(), 5);
        QCOMPARE(host.Edit->time(), QTime(17, 45));
        // Opening must only show the editor's time, so no timeChanged signal may be sent.
        QCOMPARE(changes.count(), 0);
        QVERIFY(picker.gridHour->hasFocus());
    }

    void everyClickSetsTheTimeAtOnce_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QList<TCell>>("clicks");
        QTest::addColumn<QList<QTime>>("times");

        // Hour row 7 in the afternoon column is 12 + 7 = 19, and the minutes stay at the starting
        // 30.
        QTest::addRow("row 7 of the afternoon column with minute 30 gives 19:30")
            << QTime(8, 30) << QList<TCell>{{false, 7, 1}} << QList<QTime>{QTime(19, 30)};
        // Row 6 of the morning column sets hour 6 and keeps 45; then minute cell row 5, column 1
        // gives 1 * 10 + 5 = 15.
        QTest::addRow("an hour, then a minute")
            << QTime(17, 45) << QList<TCell>{{false, 6, 0}, {true, 5, 1}}
            << QList<QTime>{QTime(6, 45), QTime(6, 15)};
        // Minute cell row 9, column 5 gives 59 and keeps hour 23; then row 0 of the morning column
        // gives hour 0 and keeps 59.
        QTest::addRow("a minute first keeps the hour")
            << QTime(23, 5) << QList<TCell>{{true, 9, 5}, {false, 0, 0}}
            << QList<QTime>{QTime(23, 59), QTime(0, 59)};
    }

    void everyClickSetsTheTimeAtOnce()
    {
        QFETCH(QTime, start);
        QFETCH(QList<TCell>, clicks);
        QFETCH(QList<QTime>, times);

        const TTimeFormat format = ReadTimeFormat(QLocale(QStringLiteral("de_DE")));
        THost host(WorkArea().topLeft() + QPoint(20, 20));
        host.Edit->setTime(start);
        TSelectTimeForm picker(format);
        picker.Popup(host.Edit);
        // The spy is made after Popup, so only the clicks are counted, and each click must send
        // exactly one change.
        QSignalSpy changes(host.Edit, &QTimeEdit::timeChanged);
        for (qsizetype i = 0; i < clicks.size(); ++i) {
            ClickCell(picker, clicks[i]);
            QCOMPARE(host.Edit->time(), times[i]);
            QCOMPARE(changes.count(), int(i + 1));
        }
        // Clicks alone never close the picker.
        QVERIFY(picker.isVisible());
    }

    void closingKeepsTheLastClick_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addRow("Esc") << "esc";
        QTest::addRow("Enter") << "enter";
        QTest::addRow("the OK button") << "ok";
        QTest::addRow("a double click on a minute") << "double";
        QTest::addRow("a click outside the picker") << "outside";
    }

    void closingKeepsTheLastClick()
    {
        QFETCH(QString, way);
        const TTimeFormat format = ReadTimeFormat(QLocale(QStringLiteral("de_DE")));
        THost host(WorkArea().topLeft() + QPoint(20, 20));
        // The outside click and mapToGlobal need a window the window system has really shown.
        QVERIFY(QTest::qWaitForWindowExposed(&host.Window));
        host.Edit->setTime(QTime(7, 0));
        TSelectTimeForm picker(format);
        picker.Popup(host.Edit);
        // Hour row 9 of the afternoon column is 21 and minute row 0, column 2 is 20, giving 21:20.
        ClickCell(picker, {false, 9, 1});
        ClickCell(picker, {true, 0, 2});
        QCOMPARE(host.Edit->time(), QTime(21, 20));

        if (way == u"esc") {
            QTest::keyClick(picker.gridMin, Qt::Key_Escape);
        } else if (way == u"enter") {
            QTest::keyClick(picker.gridMin, Qt::Key_Return);
        } else if (way == u"ok") {
            QTest::mouseClick(picker.btnOK, Qt::LeftButton);
        } else if (way == u"double") {
            const QRect place = picker.gridMin->visualRect(picker.gridMin->model()->index(0, 2));
            QTest::mouseDClick(picker.gridMin->viewport(), Qt::LeftButton, {}, place.center());
        } else {
            // Through the window system, as a real click elsewhere arrives.
            const QPoint beside(150, 5);
            // The point (150, 5) lies right of the editor, which spans x 10 to 130; it must not be
            // under the picker, or the click would hit the picker itself.
            QVERIFY(!picker.geometry().contains(host.Window.mapToGlobal(beside)));
            QTest::mouseClick(host.Window.windowHandle(), Qt::LeftButton, {}, beside);
        }
        // Closing may finish through the event loop, so the check is retried until the picker is
        // hidden.
        QTRY_VERIFY(!picker.isVisible());
        QCOMPARE(host.Edit->time(), QTime(21, 20));
    }

    void placedUnderTheEditorWhereThereIsRoom()
    {
        const TTimeFormat format = ReadTimeFormat(QLocale(QStringLiteral("de_DE")));
        THost host(WorkArea().topLeft() + QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(&host.Window));
        TSelectTimeForm picker(format);
        picker.Popup(host.Edit);
        // With room below, the picker's top-left corner sits at the editor's bottom-left corner in
        // screen coordinates.
        QCOMPARE(picker.pos(), host.Edit->mapToGlobal(QPoint(0, host.Edit->height())));
    }

    void placedAboveTheEditorNearTheBottomOfTheScreen()
    {
        const TTimeFormat format = ReadTimeFormat(QLocale(QStringLiteral("de_DE")));
        const QRect work = WorkArea();
        // The host sits 80 pixels above the work area's bottom, too little for the picker to fit
        // under the editor.
        THost host(QPoint(work.left() + 40, work.bottom() - 80));
        QVERIFY(QTest::qWaitForWindowExposed(&host.Window));
        TSelectTimeForm picker(format);
        // The picker must be short enough to fit above the editor, or the test would not check
        // this case.
        QVERIFY(picker.height() < work.height() - 100);
        picker.Popup(host.Edit);

        const QPoint editTop = host.Edit->mapToGlobal(QPoint(0, 0));
        // The picker's bottom edge meets the editor's top edge, and it stays left-aligned with the
        // editor.
        QCOMPARE(picker.y() + picker.height(), editTop.y());
        QCOMPARE(picker.x(), editTop.x());
        QVERIFY(work.contains(picker.geometry()));
    }
};

QTEST_MAIN(TestSelectTime)
#include "tst_selecttime.moc"
