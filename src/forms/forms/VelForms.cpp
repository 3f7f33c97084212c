#include "forms/VelForms.h"

#include "lang/VelLanguages.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

TVelDialog::TVelDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), TVelForm(static_cast<QWidget&>(*this))
{
}

void TVelForm::ApplyLanguage()
{
    const auto system = Lang().EastAsian ? LanguageWritingSystem(Lang().Code) : QFontDatabase::Any;
    QFont formFont = fWindow.font();
    formFont.setFamily(FontFamilyForWritingSystem(system));
    fWindow.setFont(formFont);
}

void TVelForm::FitClientToButton(const QAbstractButton* button, int bottomMargin, int rightMargin)
{
    const QRect place = button->geometry();
    const int height = place.top() + place.height() + ScaleValue(bottomMargin);
    const int width = place.left() + place.width() + ScaleValue(rightMargin);
    if (height != fWindow.height() || width != fWindow.width())
        fWindow.resize(width, height);
}

QFontDatabase::WritingSystem LanguageWritingSystem(const QString& languageCode)
{
    // The codes are the names of the language files, matched as Windows matches file names.
    const QString code = languageCode.toLower();
    if (code == u"jp")
        return QFontDatabase::Japanese;
    if (code == u"cn")
        return QFontDatabase::SimplifiedChinese;
    if (code == u"tw")
        return QFontDatabase::TraditionalChinese;
    return QFontDatabase::Any;
}

QString FontFamilyForWritingSystem(QFontDatabase::WritingSystem system)
{
    const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (system == QFontDatabase::Any)
        return general;
    const QStringList covering = QFontDatabase::families(system);
    if (covering.isEmpty() || covering.contains(general))
        return general;
    return covering.first();
}
