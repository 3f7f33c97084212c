/*
 * Tests TVelDialogs message dialogs. Ticking "never ask again" stores the dialog's key, or its
 * text when it has no key, in the ini file's ExceptMessage list, matched without regard to case
 * and kept across a fresh read. Further cases cover the countdown that presses OK by itself,
 * cutting text to four lines, and placing the dialog over its owner. Because each dialog is modal
 * and blocks the test, TDialogAnswerer polls for it and answers like a user. init gives each test
 * a fresh ini file and a new TVelDialogs over it.
 */
#include "TestSupport.h"
#include "app/AppIniClass.h"
#include "forms/VelMessage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
/// Answers the next message dialog that opens, the way a user would, and counts the dialogs.
class TDialogAnswerer : public QObject
{
public:
    using TAnswer = std::function<void(TVelMessageForm*)>;

    // The poll timer starts at once and fires every 5 ms. It keeps running inside the dialog's
    // modal loop, which is how the answer reaches a call that is still blocked.
    explicit TDialogAnswerer(TAnswer answer) : fAnswer(std::move(answer))
    {
        connect(&fPoll, &QTimer::timeout, this, &TDialogAnswerer::Poll);
        fPoll.start(5);
    }

    int Shown = 0;

private:
    void Poll()
    {
        // Ignores anything that is not a message form, the form already answered, and a form not
        // yet visible. Each dialog is therefore answered once, only after it is on screen.
        auto* form = qobject_cast<TVelMessageForm*>(QApplication::activeModalWidget());
        if (!form || form == fLast || !form->isVisible())
            return;
        fLast = form;
        ++Shown;
        // The answer runs from a timer slot, so QVERIFY or QCOMPARE failing inside it returns from
        // this lambda only, not from the test slot.
        fAnswer(form);
    }

    TAnswer fAnswer;
    QTimer fPoll;
    // A QPointer goes null when its form is destroyed, so a later dialog cannot be mistaken for
    // the old one even if it gets the same address.
    QPointer<TVelMessageForm> fLast;
};

class TestVelMessage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(fDir.isValid());
        fIni = std::make_unique<TAppIni>();
        // Numbering the file by run gives every test an empty ExceptMessage list, although all
        // tests share one temporary directory.
        fIni->SetFileName(fDir.filePath(QStringLiteral("Data%1.ini").arg(++fRun)));
        fDialogs = std::make_unique<TVelDialogs>(fIni.get());
    }

    void RememberedQuestionIsNotAskedAgain()
    {
        {
            // The inner scope ends this answerer's polling before the next part installs its own.
            TDialogAnswerer cancelAndRemember([](TVelMessageForm* form) {
                form->chkNeverAsk->setChecked(true);
                form->btnCancel->click();
            });
            // Cancel makes Confirm return false. With the box ticked, the key "Delete rows" is
            // stored rather than the question text.
            QCOMPARE(fDialogs->Confirm(QStringLiteral("Delete the selected alarm?"),
                                       QStringLiteral("Delete rows")),
                     false);
            QCOMPARE(cancelAndRemember.Shown, 1);
        }
        QCOMPARE(fIni->ReadList(QStringLiteral("ExceptMessage")), QStringList{"Delete rows"});

        // The key is compared without regard to case, also after a fresh read of the file.
        TAppIni reread;
        reread.SetFileName(fIni->FileName());
        TVelDialogs rereadDialogs(&reread);
        TDialogAnswerer answer([](TVelMessageForm* form) { form->btnCancel->click(); });
        // A remembered question returns true without opening a dialog, even though it was
        // remembered with Cancel. The key matches in capitals after the file has been read again.
        QCOMPARE(rereadDialogs.Confirm(QStringLiteral("Delete 3 alarms?"),
                                       QStringLiteral("DELETE ROWS")),
                 true);
        QCOMPARE(answer.Shown, 0);
        // An empty key is never found in the list, so the question is asked and Cancel gives
        // false.
        QCOMPARE(rereadDialogs.Confirm(QStringLiteral("Other question"), QString()), false);
        QCOMPARE(answer.Shown, 1);
    }

    void WarningIsShownAgainUnlessRemembered()
    {
        {
            // A warning shows only OK, at a fixed rectangle scaled by ScaleValue.
            TDialogAnswerer ok([](TVelMessageForm* form) {
                QVERIFY(form->btnCancel->isHidden());
                QCOMPARE(form->btnOk->geometry(),
                         QRect(ScaleValue(386), ScaleValue(84), ScaleValue(75), ScaleValue(25)));
                form->btnOk->click();
            });
            fDialogs->ShowWarning(QStringLiteral("The sound device is missing."));
            fDialogs->ShowWarning(QStringLiteral("The sound device is missing."));
            QCOMPARE(ok.Shown, 2);
        }
        // Answering without the box ticked stores nothing.
        QVERIFY(fIni->ReadList(QStringLiteral("ExceptMessage")).isEmpty());

        TDialogAnswerer remember([](TVelMessageForm* form) {
            form->chkNeverAsk->setChecked(true);
            // Escape closes the dialog, and the ticked box is still saved.
            QTest::keyClick(form, Qt::Key_Escape);
        });
        fDialogs->ShowError(QStringLiteral("The sound device is missing."));
        // An error and a warning share the list and compare texts without regard to case. So the
        // lower-case warning is suppressed by the remembered error, and only one dialog appears.
        fDialogs->ShowWarning(QStringLiteral("the sound device is missing."));
        QCOMPARE(remember.Shown, 1);
        QCOMPARE(fIni->ReadList(QStringLiteral("ExceptMessage")),
                 QStringList{"The sound device is missing."});
    }

    // A message of several lines is remembered whole, across a fresh read of the settings.
    void AMessageOfSeveralLinesIsRememberedWhole()
    {
        // The text holds a CRLF break.
        const QString text = QStringLiteral("No sound output.\r\nError: code 3");
        {
            TDialogAnswerer remember([](TVelMessageForm* form) {
                form->chkNeverAsk->setChecked(true);
                form->btnOk->click();
            });
            fDialogs->ShowWarning(text);
        }
        TAppIni reread;
        reread.SetFileName(fIni->FileName());
        TVelDialogs rereadDialogs(&reread);
        TDialogAnswerer answer([](TVelMessageForm* form) { form->btnOk->click(); });
        rereadDialogs.ShowWarning(text);
        QCOMPARE(answer.Shown, 0);
        // The first line alone is a different entry, so it is shown; the stored entry is the whole
        // text.
        rereadDialogs.ShowWarning(QStringLiteral("No sound output."));
        QCOMPARE(answer.Shown, 1);
    }

    void OkPressesItselfAfterTheCountdown()
    {
        QStringList captions;
        // Runs inside the open dialog. It shortens the countdown to 2 ms and records OK's caption
        // after every tick.
        TDialogAnswerer wait([&captions](TVelMessageForm* form) {
            QCOMPARE(form->btnOk->text(), QStringLiteral("OK"));
            connect(form->tmrOk, &QTimer::timeout, form,
                    [form, &captions] { captions << form->btnOk->text(); });
            form->tmrOk->setInterval(2);
        });
        // With nobody answering, Confirm returns true once the countdown ends. The 60 captions run
        // from "OK (59)" down to "OK (1)" and then a bare "OK". Nothing is remembered.
        QCOMPARE(fDialogs->Confirm(QStringLiteral("Nobody answers this"), QString()), true);
        QCOMPARE(wait.Shown, 1);
        QCOMPARE(captions.size(), 60);
        QCOMPARE(captions.first(), QStringLiteral("OK (59)"));
        QCOMPARE(captions.at(58), QStringLiteral("OK (1)"));
        QCOMPARE(captions.last(), QStringLiteral("OK"));
        QVERIFY(fIni->ReadList(QStringLiteral("ExceptMessage")).isEmpty());
    }

    void CutToFourLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // At most four lines are kept, and a break that would end the fourth line is dropped. Bare
        // LF counts as a break too. Four empty lines give three CRLF pairs, so empty lines count
        // like any other.
        QTest::addRow("six lines keep four") << "1\r\n2\r\n3\r\n4\r\n5\r\n6"
                                             << "1\r\n2\r\n3\r\n4";
        QTest::addRow("four lines stay whole") << "1\r\n2\r\n3\r\n4"
                                               << "1\r\n2\r\n3\r\n4";
        QTest::addRow("a trailing fourth break goes") << "1\r\n2\r\n3\r\n4\r\n"
                                                      << "1\r\n2\r\n3\r\n4";
        QTest::addRow("bare line feeds count too") << "a\nb\nc\nd\ne"
                                                   << "a\nb\nc\nd";
        QTest::addRow("empty lines count") << "\r\n\r\n\r\n\r\nx"
                                           << "\r\n\r\n\r\n";
        QTest::addRow("one line") << "Just this"
                                  << "Just this";
    }
    void CutToFourLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(::CutToFourLines(text), shown);
    }

    void DialogShowsFourLinesOverItsOwnerAboveIt()
    {
        // The owner stays on top and is made active, so it is the window the dialog centres over.
        QWidget owner(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        owner.setGeometry(100, 100, 700, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        owner.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &owner);

        QString shown;
        QPoint centreOffset;
        bool ownerOnTopMeanwhile = true;
        TDialogAnswerer look([&](TVelMessageForm* form) {
            shown = form->lblInfo->text();
            centreOffset = form->frameGeometry().center() - owner.frameGeometry().center();
            // Recorded while the dialog is open: the owner has lost its stay-on-top flag, so the
            // dialog, which has the flag itself, can stand above it.
            ownerOnTopMeanwhile = owner.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            form->btnOk->click();
        });
        fDialogs->ShowWarning(QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix"));
        QCOMPARE(look.Shown, 1);
        QCOMPARE(shown, QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
        // The dialog's centre must lie within 2 pixels, by Manhattan length, of the owner's
        // centre.
        QVERIFY2(centreOffset.manhattanLength() <= 2,
                 qPrintable(QString::number(centreOffset.manhattanLength())));
        QVERIFY(!ownerOnTopMeanwhile);
        // Afterwards the owner has its flag back and is visible again. Changing a widget's window
        // flags hides it in Qt, so the restore must also show it.
        QVERIFY(owner.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(owner.isVisible());
    }

private:
    QTemporaryDir fDir;
    std::unique_ptr<TAppIni> fIni;
    std::unique_ptr<TVelDialogs> fDialogs;
    int fRun = 0;
};
} // namespace

QTEST_MAIN(TestVelMessage)
#include "tst_velmessage.moc"
