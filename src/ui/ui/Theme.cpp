/*
 * Builds the program's look on top of Qt's Fusion style. The style is a proxy that changes only
 * the tooltip delay. The dark and high-contrast palettes are built here, while the light palette
 * is Fusion's own standard palette. ThemeColors separately gives the item colours for the
 * custom-drawn views. ApplyLook installs the style the first time it is called and then sets the
 * palette for the chosen look, so it is the one call needed to switch looks.
 */
#include "ui/Theme.h"

#include "forms/VelLibWindows.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include <memory>

namespace {

/// Fusion with the program's hint delay.
class TVelStyle final : public QProxyStyle
{
public:
    // A fresh Fusion instance becomes the base style, so every hint and drawing call not
    // overridden here falls through to Fusion.
    TVelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Tooltips wake after 500 ms whatever the platform default is; every other hint is
        // forwarded unchanged.
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// setColor without a colour group sets all groups (Active, Inactive, Disabled), so only the
// Disabled overrides at the end differ between groups.
QPalette DarkPalette()
{
    QPalette palette;
    const QColor window(0x2B, 0x2B, 0x2B);
    const QColor text(Qt::white);
    const QColor disabled(0x7F, 0x7F, 0x7F);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::AlternateBase, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xF8, 0xA6, 0xA6));
    palette.setColor(QPalette::Light, QColor(0x4D, 0x4D, 0x4D));
    palette.setColor(QPalette::Midlight, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::Mid, QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::Dark, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::Shadow, QColor(0x0A, 0x0A, 0x0A));
    palette.setColor(QPalette::Highlight, QColor(0x14, 0x70, 0xBE));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Link, QColor(0x5A, 0xA9, 0xE6));
    palette.setColor(QPalette::LinkVisited, QColor(0xA0, 0x8C, 0xE6));
    // Disabled text in all three text roles is a grey between the window and the white text, so it
    // stays readable but looks dim.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4D, 0x4D, 0x4D));
    return palette;
}

// Every surface role is black and every foreground role is white, so borders drawn from Light or
// Midlight stand out against any background.
QPalette HighContrastPalette()
{
    QPalette palette;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor yellow(0xFF, 0xFF, 0x00);
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
          QPalette::ToolTipBase, QPalette::Dark, QPalette::Shadow, QPalette::Mid})
        palette.setColor(role, black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::Light, QPalette::Midlight, QPalette::PlaceholderText})
        palette.setColor(role, white);
    palette.setColor(QPalette::Highlight, QColor(0x1A, 0xEB, 0xFF));
    palette.setColor(QPalette::HighlightedText, black);
    palette.setColor(QPalette::BrightText, yellow);
    palette.setColor(QPalette::Link, yellow);
    palette.setColor(QPalette::LinkVisited, yellow);
    // Disabled text gets its own colour here instead of a dimmed white, so it is still told apart
    // from enabled text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x3F, 0xF2, 0x3F));
    return palette;
}

} // namespace

// In the light look the list fill follows the window colour passed in; in the dark look
// windowColor is ignored. Selected and hot text equal normal text in both looks, so only fills and
// lines mark state. FontSize keeps its default of 10.
TVelTheme ThemeColors(bool light, const QColor& windowColor)
{
    TVelTheme theme;
    theme.FontName = UIFontName();
    if (light) {
        theme.NormalFill = windowColor;
        theme.NormalLine = QColor(0xB0, 0xB0, 0xB0);
        theme.NormalText = theme.SelectedText = theme.HotText = QColor(0x28, 0x28, 0x28);
        theme.SecondaryText = QColor(0x68, 0x68, 0x68);
        theme.SelectedFill = QColor(0xCC, 0xE8, 0xFF);
        theme.SelectedLine = theme.HotLine = QColor(0x7D, 0xA2, 0xCE);
        theme.HotFill = QColor(0xE5, 0xF3, 0xFF);
        theme.AccentFill = QColor(0xFF, 0xEA, 0xBF);
        theme.AccentLine = QColor(0xFF, 0xB7, 0x80);
    } else {
        theme.NormalFill = QColor(0x19, 0x19, 0x19);
        // All four line colours in the dark look equal DarkPalette's window colour, so lines there
        // only show against the darker fill.
        theme.NormalLine = theme.SelectedLine = theme.HotLine = theme.AccentLine =
            QColor(0x2B, 0x2B, 0x2B);
        theme.NormalText = theme.SelectedText = theme.HotText = QColor(Qt::white);
        theme.SecondaryText = QColor(0xA0, 0xA0, 0xA0);
        theme.SelectedFill = QColor(0x33, 0x33, 0x33);
        theme.HotFill = QColor(0x4D, 0x4D, 0x4D);
        theme.AccentFill = QColor(0x14, 0x70, 0xBE);
    }
    return theme;
}

// The switch has no default, so an unhandled enumerator draws a compiler warning; Light and any
// out-of-range value reach the code after it.
QPalette ThemePalette(TThemeLook look)
{
    switch (look) {
    case TThemeLook::Dark:
        return DarkPalette();
    case TThemeLook::HighContrast:
        return HighContrastPalette();
    case TThemeLook::Light:
        break;
    }
    // The light palette is read from a temporary Fusion style once, on the first light request;
    // unique_ptr deletes that style right after, and later calls return the cached copy.
    static const QPalette light = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }();
    return light;
}

// setStyle can reset the application palette, so the palette is set after the style. The
// dynamic_cast check keeps repeated calls from replacing the style.
void ApplyLook(TThemeLook look)
{
    if (!dynamic_cast<TVelStyle*>(QApplication::style()))
        QApplication::setStyle(new TVelStyle);
    QApplication::setPalette(ThemePalette(look));
}
