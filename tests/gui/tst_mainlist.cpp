/*
 * Drives a shown TMainForm over a TFakePlatform to check its alarm list as drawn and handled. This
 * covers item fills per state and theme, the check image that toggles an alarm, the keys, the
 * single-line layout, the next-alarms tree, sizing with the window, and the high-contrast and
 * night themes. init starts a fresh form for each test at Monday 9 March 2026 06:00 in an empty
 * folder, so the form's sample alarms fill the list. The helpers find items through the view's
 * visualRect and read colours from a grab of the viewport, so the checks depend on real painting
 * after the window is exposed.
 */
#include "FakePlatform.h"
#include "MainFormTestSupport.h"
#include "alarms/AlarmSchedule.h"
#include "alarms/TimeFormat.h"
#include "app/AppFrame.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// The main window's list as the user sees and handles it: the items drawn in the state they
// are in, the check image that switches an alarm, the keys, the next-alarms panel, and the
// themes.
class TestMainList : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> fDir;
    std::unique_ptr<TAppFrame> fFrame;
    std::unique_ptr<TFakePlatform> fPlatform;
    std::unique_ptr<TMainForm> fForm;

    QWidget* Viewport() const { return fForm->lbAlarmView->viewport(); }
    // Returns the row's rectangle in viewport coordinates, the space that mouse events and grabs
    // use.
    QRect ItemRect(int row) const
    {
        return fForm->lbAlarmView->visualRect(fForm->lbAlarmView->model()->index(row, 0));
    }
    /// @return the colour of the item's fill, away from its lines and texts
    QColor FillOf(int row) const
    {
        const QRect item = ItemRect(row);
        // Grabs anew on each call so QTRY sees the repaint after a hover; the sample point is 4 px
        // in from the right edge and 2 px below the top.
        return Viewport()->grab().toImage().pixelColor(item.right() - 4, item.top() + 2);
    }
    QPoint CheckPoint(int row) const
    {
        // A point 8 px inside the item's left edge at its vertical centre, where a click toggles
        // the alarm instead of selecting it for editing.
        return {fForm->lbAlarmView->visualRect(fForm->lbAlarmView->model()->index(row, 0)).left() + 8,
                ItemRect(row).center().y()};
    }

    void StartForm()
    {
        fForm.reset();
        fFrame = std::make_unique<TAppFrame>();
        fFrame->Initialize(fDir->path());
        fForm = std::make_unique<TMainForm>(*fFrame, fPlatform->Platform);
        // The editor takes each alarm as it was filled in.
        fForm->EditAlarm = [](TAlarmRecord&) { return true; };
        fForm->StartUp();
        fForm->show();
        // The painting checks need the window exposed; StartForm is also called again to act as a
        // restart from the same folder.
        QVERIFY(QTest::qWaitForWindowExposed(fForm.get()));
    }

private slots:
    void initTestCase()
    {
        InitResources();
        // A fixed locale keeps the texts the tests compare, such as the panel caption, from
        // following the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        fPlatform = std::make_unique<TFakePlatform>();
        // Monday 9 March 2026, 06:00: four sample alarms, the first selected.
        fPlatform->Clock.SetLocal(LocalAt(2026, 3, 9, 6, 0));
        StartForm();
    }
    void cleanup()
    {
        fForm.reset();
        fFrame.reset();
        fPlatform.reset();
    }

    void itemsAreFilledByTheirState_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addRow("light theme") << true;
        QTest::addRow("dark theme") << false;
    }
    void itemsAreFilledByTheirState()
    {
        QFETCH(bool, light);
        fForm->SetLightTheme(light);
        QCOMPARE(fForm->IsLightTheme(), light);
        // The theme is copied after the switch, so the expected colours are the ones now in use.
        const TVelTheme theme = fForm->VelTheme;
        QCOMPARE(FillOf(0), theme.SelectedFill);
        QCOMPARE(FillOf(2), theme.NormalFill);
        QTest::mouseMove(Viewport(), ItemRect(2).center());
        // The hover repaint follows the processed mouse move, hence QTRY; row 2 is neither
        // selected nor hot before it.
        QTRY_COMPARE(FillOf(2), theme.HotFill);
        // Selected before hot.
        QTest::mouseMove(Viewport(), ItemRect(0).center());
        QTRY_COMPARE(FillOf(0), theme.SelectedFill);
        // Moving the mouse away turns row 2 back to the normal fill.
        QCOMPARE(FillOf(2), theme.NormalFill);
    }

    void theCheckImageSwitchesTheAlarmWithoutTheEditor()
    {
        // Counts edits, so the test can show that the check image toggles the alarm without
        // opening the editor, even on a double click.
        QSignalSpy edits(fForm->actEdit, &QAction::triggered);
        const bool before = ReadLineEnabled(fForm->Schedule()->Alarms().Line(2));
        // One click on the check image both flips row 2's enabled flag and selects the row.
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CheckPoint(2));
        QCOMPARE(ReadLineEnabled(fForm->Schedule()->Alarms().Line(2)), !before);
        QCOMPARE(fForm->Schedule()->SelectedIndex(), 2);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CheckPoint(2));
        QCOMPARE(edits.size(), 0);
        // Elsewhere on the item a double click edits.
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, ItemRect(1).center());
        QCOMPARE(edits.size(), 1);
    }

    void keysOnTheList()
    {
        fForm->lbAlarmView->setFocus();
        fForm->Schedule()->SelectLine(1);
        const bool before = ReadLineEnabled(fForm->Schedule()->Alarms().Line(1));
        // Space toggles the alarm, Return edits, and Insert adds a fifth alarm to the four
        // samples. Delete first asks a question; with the answer no, the count stays at five.
        QTest::keyClick(fForm->lbAlarmView, Qt::Key_Space);
        QCOMPARE(ReadLineEnabled(fForm->Schedule()->Alarms().Line(1)), !before);
        QSignalSpy edits(fForm->actEdit, &QAction::triggered);
        QTest::keyClick(fForm->lbAlarmView, Qt::Key_Return);
        QCOMPARE(edits.size(), 1);
        QTest::keyClick(fForm->lbAlarmView, Qt::Key_Insert);
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 5);
        fPlatform->Dialogs.ConfirmAnswer = false;
        QTest::keyClick(fForm->lbAlarmView, Qt::Key_Delete);
        QCOMPARE(fPlatform->Dialogs.Questions.size(), 1);
        QCOMPARE(fForm->Schedule()->Alarms().Count(), 5);
    }

    void singleLineItemsAreLower()
    {
        const int twoLines = ItemRect(0).height();
        fForm->miSingleLine->trigger();
        QVERIFY(fForm->SingleLine);
        // A single-line item must be lower than half the two-line height plus 2 px, and the choice
        // is written to the settings at once.
        QVERIFY2(ItemRect(0).height() < twoLines / 2 + 2, qPrintable(QString::number(ItemRect(0).height())));
        QCOMPARE(fFrame->AppIni.Read(Setting::IsSingleLine), true);
    }

    void theCheckImageGrowsWithTheScreen_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("twoLines");
        QTest::addColumn<int>("oneLine");
        // These are check image sizes in pixels for two-line and one-line items. At 1.5 the
        // two-line size is 32, not 24 × 1.5 = 36, so the size is not a plain product of the scale.
        QTest::addRow("96 dots per inch") << 1.0 << 24 << 16;
        QTest::addRow("144 dots per inch") << 1.5 << 32 << 24;
        QTest::addRow("192 dots per inch") << 2.0 << 48 << 32;
    }
    void theCheckImageGrowsWithTheScreen()
    {
        QFETCH(double, scale);
        QFETCH(int, twoLines);
        QFETCH(int, oneLine);
        QCOMPARE(CheckImagePixels(scale, false), twoLines);
        QCOMPARE(CheckImagePixels(scale, true), oneLine);
    }

    void theNextAlarmsPanelListsThreeAndSelects()
    {
        // The caption counts three entries, and each tree row's text equals the NextAlarms entry
        // at the same position; clicking the third row selects the list line that entry points to.
        QCOMPARE(fForm->lblNextAlarms->text(), QStringLiteral("Next 3 Alarms:"));
        QTreeWidget* tree = fForm->tvNextAlarms;
        QCOMPARE(tree->topLevelItemCount(), 3);
        const auto& entries = fForm->Schedule()->NextAlarms();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tree->topLevelItem(i)->text(0), entries.at(std::size_t(i)).Text);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(2)).center());
        QCOMPARE(fForm->Schedule()->SelectedIndex(), entries.at(2).LineIndex);
    }

    // The panel and the list follow the window's size, which their layout gives them only
    // after the window itself was resized.
    void theListAndThePanelFollowTheWindowsWidth()
    {
        // The lowest window needs the list's vertical scroll bar.
        for (const QSize size : {QSize(900, 500), QSize(500, 500), QSize(500, 260)}) {
            // The sizes run wide, then narrow, then so low that the list scrolls; after each, the
            // bottom panel must match the central widget's width with margins under 40 px.
            fForm->resize(size);
            QTRY_COMPARE(fForm->pnlBottom->width(), fForm->centralWidget()->width());
            const int margins = fForm->pnlBottom->width() - fForm->tvNextAlarms->width();
            QVERIFY2(margins > 0 && margins < 40, qPrintable(QString::number(margins)));
            // A full-width node text is not cut by a panel that kept an old width.
            QCOMPARE(fForm->tvNextAlarms->horizontalScrollBar()->isVisible(), false);
            // Items are as wide as the list, with or without its vertical scroll bar.
            QTRY_COMPARE(ItemRect(0).width(), Viewport()->width());
        }
        // Confirms that the last size, 500 by 260, did bring the scroll bar.
        QVERIFY(fForm->lbAlarmView->verticalScrollBar()->isVisible());
        // A scroll bar that comes with more alarms, the window's size unchanged.
        fForm->resize(500, 420);
        QTRY_VERIFY(!fForm->lbAlarmView->verticalScrollBar()->isVisible());
        // Adds alarms until the list needs a scroll bar, so the loop ends only once the bar shows;
        // the items must then shrink to the narrower viewport.
        while (!fForm->lbAlarmView->verticalScrollBar()->isVisible())
            fForm->actAdd->trigger();
        QTRY_COMPARE(ItemRect(0).width(), Viewport()->width());
    }

    void highContrastIsEnteredOnceAndKept()
    {
        QVERIFY(fForm->actChangeTheme->isVisible());
        // High contrast turns on at the first appearance change that reports it and stays on after
        // the desktop drops it. Meanwhile the theme command is hidden, does nothing when called,
        // and stores no theme choice.
        fPlatform->Shell.HighContrast = true;
        fPlatform->Shell.AppearanceChanged();
        QVERIFY(fForm->HighContrast);
        QVERIFY(!fForm->actChangeTheme->isVisible());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
        fPlatform->Shell.HighContrast = false;
        fPlatform->Shell.AppearanceChanged();
        QVERIFY(fForm->HighContrast);
        // Night Mode does nothing there.
        fForm->actChangeThemeExecute();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!fFrame->AppIni.ValueExists(Setting::LightTheme));
    }

    void nightModeIsRememberedAndTheDesktopDecidesTheFirstTime()
    {
        // The samples start in the light theme; the toggle is stored as LightTheme false and
        // survives a restart.
        QVERIFY(fForm->IsLightTheme());
        fForm->actChangeTheme->trigger();
        QVERIFY(!fForm->IsLightTheme());
        QVERIFY(fForm->actChangeTheme->isChecked());
        QCOMPARE(fFrame->AppIni.ReadBool(Setting::LightTheme, true), false);
        QCOMPARE(QApplication::palette().color(QPalette::Base), fForm->VelTheme.NormalFill);
        StartForm();
        QVERIFY(!fForm->IsLightTheme());
        fForm->actChangeTheme->trigger();
        QVERIFY(fForm->IsLightTheme());

        // Without a choice of the user's, the desktop's preference counts.
        QVERIFY(fFrame->AppIni.WriteString(Setting::LightTheme, QString()));
        // An empty stored value counts as no choice, so the shell's LightTheme false makes the
        // restarted form dark.
        fPlatform->Shell.LightTheme = false;
        StartForm();
        QVERIFY(!fForm->IsLightTheme());
    }
};

QTEST_MAIN(TestMainList)
#include "tst_mainlist.moc"
