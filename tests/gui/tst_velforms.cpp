/*
 * Qt Test cases for the shared form helpers. They check that MakeForm translates a new form
 * exactly once, and how language file codes and numeric language ids map to a font writing system.
 * They check that an East Asian language gives a form a font covering its script and that English
 * takes it back. They also cover sizing a form around a button and centring or clamping a window
 * on the screen's work area. TCountingForm is a dialog with one button at a known place, and it
 * counts ApplyLanguage and resize calls so the tests can see how often each happens.
 */
#include "forms/VelForms.h"
#include "lang/VelLanguages.h"

#include <QPushButton>
#include <QtTest>

namespace {
/// A form that counts its translations and its resizes.
class TCountingForm : public TVelDialog
{
public:
    // The button's rectangle (300, 80, 75×25) gives the numbers that FitClientToButton's expected
    // size is built from.
    TCountingForm()
    {
        btnLast = new QPushButton(QStringLiteral("Last"), this);
        btnLast->setGeometry(300, 80, 75, 25);
    }
    void ApplyLanguage() override
    {
        // Counting after the base translation means the count only rises once that translation has
        // returned.
        TVelForm::ApplyLanguage();
        ++Translations;
    }
    void resizeEvent(QResizeEvent* event) override
    {
        ++Resizes;
        // Counted before the base handler runs, so every resize event reaching the form is
        // counted, even one the base handler reacts to.
        TVelDialog::resizeEvent(event);
    }

    QPushButton* btnLast;
    int Translations = 0;
    int Resizes = 0;
};

class TestVelForms : public QObject
{
    Q_OBJECT

private slots:
    // Each case ends by reloading English, so a language loaded by one test does not carry its
    // font or texts into the next.
    void cleanup() { Lang().LoadLanguage(QString(), QStringLiteral("en")); }

    void MakeFormTranslatesOnce()
    {
        // A count of 1 straight after MakeForm shows the helper applies the language once, and the
        // explicit call then adds exactly one more.
        const auto form = MakeForm<TCountingForm>();
        QCOMPARE(form->Translations, 1);
        form->ApplyLanguage();
        QCOMPARE(form->Translations, 2);
    }

    void LanguageWritingSystem_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("system");
        // The codes are the names of the language files.
        QTest::addRow("Japanese") << "jp" << int(QFontDatabase::Japanese);
        QTest::addRow("Simplified Chinese") << "cn" << int(QFontDatabase::SimplifiedChinese);
        QTest::addRow("Traditional Chinese") << "tw" << int(QFontDatabase::TraditionalChinese);
        // The code is matched without regard to case, so "TW" gives the same system as "tw".
        QTest::addRow("a file named in capitals") << "TW" << int(QFontDatabase::TraditionalChinese);
        QTest::addRow("Korean keeps the desktop's font") << "ko" << int(QFontDatabase::Any);
        QTest::addRow("German needs nothing more") << "de" << int(QFontDatabase::Any);
        // Only the language file codes count; a locale name such as "ja" falls through to Any.
        QTest::addRow("a locale name is no file code") << "ja" << int(QFontDatabase::Any);
        // The match is on the whole code, not a prefix, so "jpx" is not taken for "jp".
        QTest::addRow("a code merely starting with jp is no Japanese")
            << "jpx" << int(QFontDatabase::Any);
    }
    void LanguageWritingSystem()
    {
        QFETCH(QString, code);
        QFETCH(int, system);
        QCOMPARE(int(::LanguageWritingSystem(code)), system);
    }

    void LanguageWritingSystemById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("system");
        // A bare primary id and a full id with its sublanguage both map the same way. 0x0C04 shows
        // that one Chinese sublanguage is left at Any, so the writing system then comes from the
        // file code.
        QTest::addRow("Chinese, primary") << 0x04 << int(QFontDatabase::TraditionalChinese);
        QTest::addRow("Chinese (Taiwan)") << 0x0404 << int(QFontDatabase::TraditionalChinese);
        QTest::addRow("Chinese (PRC)") << 0x0804 << int(QFontDatabase::SimplifiedChinese);
        QTest::addRow("Japanese, primary") << 0x11 << int(QFontDatabase::Japanese);
        QTest::addRow("Japanese (Japan)") << 0x0411 << int(QFontDatabase::Japanese);
        QTest::addRow("Chinese (Hong Kong) is left to the file's code")
            << 0x0C04 << int(QFontDatabase::Any);
        QTest::addRow("Korean") << 0x12 << int(QFontDatabase::Any);
        QTest::addRow("English") << 0x09 << int(QFontDatabase::Any);
    }
    void LanguageWritingSystemById()
    {
        QFETCH(int, id);
        QFETCH(int, system);
        QCOMPARE(int(::LanguageWritingSystem(id)), system);
    }

    void EastAsianLanguageGetsCoveringFontAndLosesItAgain()
    {
        // Fails rather than skips, because without such a font the check below could not tell a
        // covering font from the desktop's own.
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
            QFAIL("no font for Japanese is installed; the set-up script installs one");
        // Reads the language files from the source tree named by DAWNBELL_SOURCE_DIR.
        // Contains(1000) confirms the file was really loaded before the fonts are checked.
        Lang().LoadLanguage(qEnvironmentVariable("DAWNBELL_SOURCE_DIR") +
                                QStringLiteral("/data/Langs"),
                            QStringLiteral("jp"));
        QVERIFY(Lang().Contains(1000));
        const auto form = MakeForm<TCountingForm>();
        QVERIFY(
            QFontDatabase::writingSystems(form->font().family()).contains(QFontDatabase::Japanese));
        // The child button must get the covering font as well, not only the form itself.
        QVERIFY(QFontDatabase::writingSystems(form->btnLast->font().family())
                    .contains(QFontDatabase::Japanese));

        // Going back to English and translating again must restore the system's general font on
        // the same form instance.
        Lang().LoadLanguage(QString(), QStringLiteral("en"));
        form->ApplyLanguage();
        QCOMPARE(form->font().family(),
                 QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    }

    void FitClientToButton()
    {
        TCountingForm form;
        form.resize(200, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Expected size at scale 1 is width 300 + 75 + 21 = 396 and height 80 + 25 + 13 = 118. So
        // the third argument is the margin below the button and the fourth the margin to its
        // right, both passed through ScaleValue.
        form.FitClientToButton(form.btnLast, 13, 21);
        QCOMPARE(form.size(), QSize(300 + 75 + ScaleValue(21), 80 + 25 + ScaleValue(13)));

        // In place already: no resize, so a resize handler calling it cannot loop.
        QCoreApplication::processEvents();
        // Events are processed first so the count already includes the resize from the first fit.
        // Any change after the second fit would then come from that call alone.
        const int resizes = form.Resizes;
        form.FitClientToButton(form.btnLast, 13, 21);
        QCoreApplication::processEvents();
        QCOMPARE(form.Resizes, resizes);
    }

    void CenterAndKeepOnWorkArea()
    {
        QWidget form;
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // The form is made 200 pixels wider than the work area, so centring cannot keep it inside.
        form.resize(work.width() + 200, 100);
        CenterFormOnWorkArea(&form);
        // The 200-pixel overhang is split evenly, so the left edge sits 100 pixels before the work
        // area. The top is centred in the usual way.
        QCOMPARE(form.frameGeometry().left(), work.left() - 100);
        QCOMPARE(form.frameGeometry().top(), work.top() + (work.height() - 100) / 2);

        // KeepFormOnScreen then pulls the too-wide form back so its left edge meets the work
        // area's left edge.
        KeepFormOnScreen(&form);
        QCOMPARE(form.frameGeometry().left(), work.left());

        form.resize(100, 100);
        // Placed so it overhangs the bottom right corner by 50 and 80 pixels; clamping must bring
        // its frame's corner exactly onto the work area's corner.
        form.move(work.right() - 50, work.bottom() - 20);
        KeepFormOnScreen(&form);
        QCOMPARE(form.frameGeometry().bottomRight(), work.bottomRight());
    }
};
} // namespace

QTEST_MAIN(TestVelForms)
#include "tst_velforms.moc"
