/*
 * Holds the base dialog of every window plus the shared helpers for fonts, DPI scaling, placement
 * and text colours. ApplyLanguage picks a font family through LanguageWritingSystem and
 * FontFamilyForWritingSystem. ScaleValue turns 96-dpi design pixels into the primary screen's
 * logical pixels. The placement helpers use the form's own screen, or the primary one when it has
 * none.
 */
#include "ui/VelForms.h"

#include "lang/VelLanguages.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

TVelForm::TVelForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void TVelForm::ApplyLanguage()
{
    // Only an East Asian language narrows the font to its writing system; any other gets the
    // general system font through the Any branch.
    const auto system = Lang().EastAsian ? LanguageWritingSystem(Lang().Code)
                                         : QFontDatabase::Any;
    QFont formFont = font();
    formFont.setFamily(FontFamilyForWritingSystem(system));
    setFont(formFont);
}

// Makes the button's bottom-right corner plus the scaled margins meet the form's edge; e.g. a
// button at top 240 with height 57 and a margin of 24, at scale 1, gives a height of 321.
void TVelForm::FitClientToButton(const QAbstractButton* button, int bottomMargin, int rightMargin)
{
    const QRect place = button->geometry();
    const int height = place.top() + place.height() + ScaleValue(bottomMargin);
    const int width = place.left() + place.width() + ScaleValue(rightMargin);
    if (height != this->height() || width != this->width())
        resize(width, height);
}

QFontDatabase::WritingSystem LanguageWritingSystem(const QString& languageCode)
{
    // Lower-cased with underscores turned to hyphens, so "zh_TW" and "ZH-tw" both compare as
    // "zh-tw".
    const QString code = languageCode.toLower().replace(u'_', u'-');
    if (code == u"ja" || code.startsWith(u"ja-"))
        return QFontDatabase::Japanese;
    if (code == u"zh" || code.startsWith(u"zh-")) {
        const bool traditional = code.startsWith(u"zh-tw") || code.startsWith(u"zh-hk")
                                 || code.startsWith(u"zh-mo") || code.startsWith(u"zh-hant");
        return traditional ? QFontDatabase::TraditionalChinese : QFontDatabase::SimplifiedChinese;
    }
    return QFontDatabase::Any;
}

QString FontFamilyForWritingSystem(QFontDatabase::WritingSystem system)
{
    const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (system == QFontDatabase::Any)
        return general;
    const QStringList covering = QFontDatabase::families(system);
    // The general font is kept when it already covers the writing system or when no family does;
    // otherwise the first covering family is used.
    if (covering.isEmpty() || covering.contains(general))
        return general;
    return covering.first();
}

namespace
{
QScreen* ScreenOf(const QWidget* form)
{
    QScreen* screen = form ? form->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}
} // namespace

double ScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 0.0;
    // Logical dpi over 96; e.g. 144 dpi gives 1.5. With no screen, or a non-positive dpi, the
    // factor is 1.0.
    return dpi > 0.0 ? dpi / 96.0 : 1.0;
}

int ScaleValue(int pixels)
{
    const double factor = ScaleFactor();
    if (factor == 1.0)
        return pixels;
    // lrint rounds in the default mode, to nearest with halves to even.
    return static_cast<int>(std::lrint(factor * pixels));
}

void CenterFormOnWorkArea(QWidget* form)
{
    const QScreen* screen = ScreenOf(form);
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    // The frame size counts the decoration, so the whole window is centred; e.g. a 400-wide frame
    // on a work area 1920 wide from x 0 lands at 760.
    const QSize size = form->frameGeometry().size();
    // Integer division truncates toward zero, as the placement of an oversized form expects.
    form->move(work.left() + (work.width() - size.width()) / 2,
               work.top() + (work.height() - size.height()) / 2);
}

void KeepFormOnScreen(QWidget* form)
{
    const QScreen* screen = ScreenOf(form);
    if (!screen || form->isMinimized() || form->isMaximized())
        return;
    const QRect work = screen->availableGeometry();
    QRect frame = form->frameGeometry();
    // QRect's right() is left plus width minus 1, hence the +1. The right and bottom edges are
    // pulled in first, so a frame larger than the work area ends with its top-left corner on the
    // work area.
    if (frame.right() > work.right())
        frame.moveLeft(work.right() - frame.width() + 1);
    if (frame.bottom() > work.bottom())
        frame.moveTop(work.bottom() - frame.height() + 1);
    if (frame.left() < work.left())
        frame.moveLeft(work.left());
    if (frame.top() < work.top())
        frame.moveTop(work.top());
    form->move(frame.topLeft());
}

void BringWindowToFront(QWidget* form)
{
    if (!form || !form->isVisible())
        return;
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    form->activateWindow();
}

QColor ContrastTextColor(const QColor& background)
{
    const QColor rgb = background.toRgb();
    // Rounded to the nearest with halves to even, so 126.5 still reads as a light colour.
    const long v = std::lrint(0.56 * (255 - rgb.red()) + 0.33 * (255 - rgb.green())
                               + 0.11 * (255 - rgb.blue()));
    return v < 127 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor AlertTextColor(const QColor& background)
{
    return ContrastTextColor(background) == QColor(Qt::white) ? QColor(0xF8, 0xA6, 0xA6)
                                                               : QColor(0xEA, 0x33, 0x23);
}
