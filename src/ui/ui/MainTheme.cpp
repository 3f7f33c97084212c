// The main window's look: the light and dark themes, the one-way high-contrast look, and the
// user's formats and the screen's density that the list and the images follow.
#include "alarms/TimeFormat.h"
#include "app/AppFrame.h"
#include "desktop/Desktop.h"
#include "forms/VelLibWindows.h"
#include "lang/VelLanguages.h"
#include "support/VelLibLog.h"
#include "ui/Alarm.h"
#include "ui/Floating.h"
#include "ui/AlarmItemDelegate.h"
#include "ui/SelectTime.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QListView>
#include <QToolBar>

// In high contrast the answer follows the window colour: the theme counts as light when black is
// the contrasting text colour for it. Otherwise it is the stored LightThemeActive.
bool TMainForm::IsLightTheme() const
{
    if (HighContrast)
        return ContrastTextColor(palette().color(QPalette::Window)) == QColor(Qt::black);
    return LightThemeActive;
}

void TMainForm::SetLightTheme(bool light)
{
    // This does nothing in high contrast or when the requested theme is already active.
    if (HighContrast || light == LightThemeActive)
        return;
    LightThemeActive = light;
    ApplyLook(light ? TThemeLook::Light : TThemeLook::Dark);
    ApplyThemeColors();
    // The editor and its time picker are built anew under the new look.
    if (fAlarmForm && !fAlarmForm->isVisible())
        CreateAlarmForm();
}

void TMainForm::actChangeThemeExecute()
{
    if (HighContrast) {
        // In high contrast the toggle is unchecked again and nothing is saved.
        actChangeTheme->setChecked(false);
        return;
    }
    SetLightTheme(!IsLightTheme());
    // The value saved is the theme read back after switching.
    fFrame.AppIni.WriteBool(Setting::LightTheme, IsLightTheme());
}

void TMainForm::ApplyThemeColors()
{
    VelTheme = ThemeColors(IsLightTheme(), QApplication::palette().color(QPalette::Base));
    for (QFrame* line : {shpTop, shpAlarmView, shpBottom}) {
        QPalette colors = line->palette();
        colors.setColor(QPalette::WindowText, VelTheme.SelectedLine);
        line->setPalette(colors);
    }
    QPalette listColors = lbAlarmView->palette();
    listColors.setColor(QPalette::Base, VelTheme.NormalFill);
    lbAlarmView->setPalette(listColors);
    // A checked toggle means the dark theme, and it is never checked in high contrast.
    actChangeTheme->setChecked(!IsLightTheme() && !HighContrast);
    if (fAlarmForm)
        fAlarmForm->SelectTimeForm->SetFrameColors(
            QApplication::palette().color(QPalette::Base),
            IsLightTheme() ? QColor(0xC8, 0xC8, 0xC8) : QColor(0x5A, 0x5A, 0x5A));
    if (fFloatingForm)
        fFloatingForm->ApplyThemeColors(VelTheme);
    lbAlarmView->viewport()->update();
}

void TMainForm::EnterHighContrast()
{
    HighContrast = true;
    ApplyLook(TThemeLook::HighContrast);
    actChangeTheme->setVisible(false);
}

void TMainForm::RefreshSystemSettings()
{
    TTimeFormat format = ReadTimeFormat(QLocale::system());
    LoadDayNames(187, format.LongDayNames);
    LoadDayNames(188, format.ShortDayNames);
    SetFormatSettings(format);
    if (fFloatingForm)
        fFloatingForm->RecomputeSizingSample();
    const QString dateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    WriteLog(QStringLiteral("Date Format: ") + dateFormat);
    WriteLog(QStringLiteral("Time Format: ") + format.ShortTimeFormat);
    if (dateFormat != format.ShortDateFormat)
        WriteLog(QStringLiteral("Corrected Date Format: ") + format.ShortDateFormat);

    // High contrast is entered at most once here and nothing in this code leaves it.
    if (!HighContrast && fPlatform.Shell.SystemUsesHighContrast())
        EnterHighContrast();
    ApplyThemeColors();

    // The command images keep their size on the screen: larger pictures on denser screens.
    const double scale = ScaleFactor() * devicePixelRatioF();
    // Scale 1.0 or lower gives 16, above 1.5 gives 32, and anything between gives 24; for example,
    // 1.25 gives 24 and 2.0 gives 32. The division turns device pixels into the tool bar's logical
    // units, so 32 at ratio 2 becomes 16×16.
    const int pixels = scale > 1.5 ? 32 : scale <= 1.0 ? 16 : 24;
    tbrMain->setIconSize(QSize(pixels, pixels) / devicePixelRatioF());
    if (fFrame.Started)
        UpdateTrayIcon();
    UpdateListMetrics();
    // The tool bar is measured last, after the new icon size and list metrics are in place.
    UpdateToolbarLayout();
}
