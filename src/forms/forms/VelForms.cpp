/*
 * Gives the program's forms their language. The font family for a form comes from the writing
 * system of the current language. ApplyLanguageToForms walks the top-level windows and reruns
 * ApplyLanguage on each TVelForm. The writing system comes from the language identifier first; for
 * an East Asian file whose identifier maps to nothing, it comes from the file's code, and
 * FontFamilyForWritingSystem turns it into a family. FitClientToButton sizes a form from the place
 * of one of its buttons.
 */
#include "forms/VelForms.h"

#include "lang/VelLanguages.h"
#include "support/VelLibLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>

// QDialog comes first among the bases, so it is fully built before TVelForm takes the reference to
// it.
TVelDialog::TVelDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), TVelForm(static_cast<QWidget&>(*this))
{
}

void TVelForm::ApplyLanguage()
{
    // The identifier names the script; a Chinese or Japanese file under another identifier
    // (Hong Kong, a primary-only one) still needs a font with its glyphs.
    auto system = LanguageWritingSystem(Lang().CurrentLanguageId);
    if (system == QFontDatabase::Any && Lang().EastAsian)
        system = LanguageWritingSystem(Lang().Code);
    QFont formFont = fWindow.font();
    formFont.setFamily(FontFamilyForWritingSystem(system));
    fWindow.setFont(formFont);
}

void TVelForm::FitClientToButton(const QAbstractButton* button, int bottomMargin, int rightMargin)
{
    const QRect place = button->geometry();
    // Example at scale 1: a button at top 84, 25 high, with a bottom margin of 13 gives a client
    // height of 84 + 25 + 13 = 122.
    const int height = place.top() + place.height() + ScaleValue(bottomMargin);
    const int width = place.left() + place.width() + ScaleValue(rightMargin);
    if (height != fWindow.height() || width != fWindow.width())
        fWindow.resize(width, height);
}

QFontDatabase::WritingSystem LanguageWritingSystem(const QString& languageCode)
{
    // The codes are the names of the language files, matched as Windows matches file names.
    const QString code = languageCode.toLower();
    // The code is lowered first, so "JP" and "jp" both give Japanese.
    if (code == u"jp")
        return QFontDatabase::Japanese;
    if (code == u"cn")
        return QFontDatabase::SimplifiedChinese;
    if (code == u"tw")
        return QFontDatabase::TraditionalChinese;
    return QFontDatabase::Any;
}

QFontDatabase::WritingSystem LanguageWritingSystem(int languageId)
{
    switch (languageId) {
    case 0x0004:
    case 0x0404:
        return QFontDatabase::TraditionalChinese;
    case 0x0011:
    case 0x0411:
        return QFontDatabase::Japanese;
    case 0x0804:
        return QFontDatabase::SimplifiedChinese;
    default:
        return QFontDatabase::Any;
    }
}

void ApplyLanguageToForms(QWidget* first)
{
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    // removeOne fails for a widget that is not a top-level window, so it is not put first; only
    // top-level windows are ever walked.
    if (first && windows.removeOne(first))
        windows.prepend(first);
    // A window may close itself while its texts change; a guarded pointer tells.
    QList<QPointer<QWidget>> guarded(windows.cbegin(), windows.cend());
    for (const QPointer<QWidget>& window : guarded) {
        // A window already destroyed yields null here and is skipped like any window that is not a
        // TVelForm.
        auto* form = dynamic_cast<TVelForm*>(window.data());
        if (!form)
            continue;
        try {
            form->ApplyLanguage();
        } catch (const std::exception& error) {
            WriteLog(QStringLiteral("Exception : ") + QString::fromLocal8Bit(error.what()));
            return;
        } catch (...) {
            WriteLog(QStringLiteral("Exception : while a window took the new language"));
            return;
        }
        if (window)
            window->update();
    }
}

QString FontFamilyForWritingSystem(QFontDatabase::WritingSystem system)
{
    const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (system == QFontDatabase::Any)
        return general;
    const QStringList covering = QFontDatabase::families(system);
    // The general font wins whenever it covers the system, so a desktop already set up for the
    // script keeps its own font.
    if (covering.isEmpty() || covering.contains(general))
        return general;
    return covering.first();
}
