// The alarm editor's sound row: the sound field with its list of built-in sounds, Browse, the
// Play/Stop preview and the volume.

#include "app/AppIniClass.h"
#include "firing/SoundList.h"
#include "forms/VelMessage.h"
#include "lang/VelLanguages.h"
#include "sound/Sound.h"
#include "sound/SoundCatalogue.h"
#include "sound/SoundPlayer.h"
#include "sound/VolumeSet.h"
#include "ui/Alarm.h"
#include "ui/AlarmHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

using namespace AlarmFormHelpers;

namespace {

/// @return the patterns of the extensions in both letter cases: file names on this desktop
/// keep their case, and a sound called ALARM.MP3 must still be offered
QString Patterns(std::initializer_list<const char*> extensions)
{
    QStringList patterns;
    for (const char* extension : extensions) {
        const QString lower = QStringLiteral("*.") + QLatin1String(extension);
        patterns << lower << lower.toUpper();
    }
    return patterns.join(u' ');
}

/// @return whether the text names something on the network rather than a file
bool IsUrl(const QString& text)
{
    const QUrl url(text);
    // A scheme of one letter would be a drive; "file:" is a file.
    return url.isValid() && url.scheme().size() > 1 && url.scheme() != u"file" &&
           text.contains(QStringLiteral("://"));
}

} // namespace

QString TAlarmForm::SoundFilter() const
{
    const TVelLang& lang = Lang();
    return lang.Translate(38, QStringLiteral("MP3 Files")) + QStringLiteral(" (") +
           Patterns({"mp3"}) + QStringLiteral(");;") +
           lang.Translate(117, QStringLiteral("Audio files")) + QStringLiteral(" (") +
           Patterns(
               {"mp3", "mp2", "ogg", "wav", "wma", "flac", "aif", "aiff", "aifc", "afc", "m3u"}) +
           QStringLiteral(");;") + lang.Translate(118, QStringLiteral("Executable files")) +
           QStringLiteral(" (") + Patterns({"sh", "exe", "com", "cmd", "bat"}) +
           QStringLiteral(");;") + lang.Translate(110, QStringLiteral("All files")) +
           QStringLiteral(" (*)");
}

bool TAlarmForm::IsNoSound() const
{
    const QString text = cbSound->currentText().trimmed();
    return text.isEmpty() || text == Lang().Translate(14, QStringLiteral("(None)"));
}

void TAlarmForm::FillSoundCombo()
{
    // Refilling empties the field: the sound stays, under its name in the current language.
    const QSignalBlocker blocker(cbSound);
    FillSoundList(fSounds, *cbSound);
    SetSoundText(fSounds.SoundFileToDisplayName(fSoundFile));
}

void TAlarmForm::SetSoundText(const QString& text)
{
    const QSignalBlocker blocker(cbSound);
    if (!text.trimmed().isEmpty()) {
        cbSound->setEditText(text);
        return;
    }
    // No sound is the list's "no sound" entry, wherever the language sorts it.
    const QString none = fSounds.SoundNames.empty() ? Lang().Translate(14, QStringLiteral("(None)"))
                                                    : fSounds.SoundNames.front().DisplayName;
    const int index = cbSound->findText(none);
    cbSound->setCurrentIndex(index);
    cbSound->setEditText(none);
}

void TAlarmForm::cbSoundChange()
{
    if (Loading)
        return;
    fSoundFile = fSounds.SoundDisplayToFileName(cbSound->currentText());
    if (IsNoSound()) {
        btnPlaySound->setEnabled(false);
    } else {
        btnPlaySound->setEnabled(true);
        btnPlaySoundClick(false);
    }
    fAppIni.WriteString(Setting::DefaultSoundName.Key, fSoundFile);
}

void TAlarmForm::btnPlaySoundClick(bool clicked)
{
    if (fPlayer.SoundPlaying()) {
        fPlayer.StopSound();
        // The button toggles: a click while a sound plays only stops it.
        if (clicked)
            return;
    }
    if (chkVolumeOn->isChecked()) {
        fPlayer.SaveSystemVolume();
        fVolume.SetMute(false);
        fVolume.SetVolume(trbVolume->value());
    }
    // A click shows what is wrong and runs what is not a sound; a preview of a sound being
    // typed or chosen does neither.
    fPlayer.PlaySound(cbSound->currentText(), false, clicked, clicked);
}

void TAlarmForm::SetPlayButtonState(bool playing)
{
    btnPlaySound->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
}

void TAlarmForm::btnSoundFileClick()
{
    const QString text = cbSound->currentText().trimmed();
    if (text.contains(u'/') && !IsUrl(text)) {
        const QFileInfo current(text);
        const QString folder =
            current.isDir() ? current.absoluteFilePath() : current.absolutePath();
        if (QFileInfo(folder).isDir())
            fBrowseFolder = folder;
    }
    if (fBrowseFolder.isEmpty())
        fBrowseFolder = fSounds.SoundsDir;
    const QString chosen = fDialogs.ChooseFileToOpen(this, fBrowseFolder, SoundFilter());
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    fBrowseFolder = file.absolutePath();

    // One of the program's own sounds is shown by its name, as the list has it. A file of
    // another format beside them, or a name the list could not tell from a path, stays a path.
    QString shown = file.absoluteFilePath();
    const QString base = file.completeBaseName();
    const bool builtIn =
        QDir(file.absolutePath()).canonicalPath() == QDir(fSounds.SoundsDir).canonicalPath() &&
        file.suffix() == u"mp3" && fSounds.IsBuiltInSoundName(base) &&
        !base.contains(QRegularExpression(QStringLiteral("[.\\\\/:]")));
    if (builtIn) {
        const QString name = fSounds.SoundFileToDisplayName(base);
        if (cbSound->findText(name) >= 0)
            shown = name;
    }
    SetSoundText(shown);
    cbSoundChange();
    raise();
    activateWindow();
}

void TAlarmForm::trbVolumeChange()
{
    const int level = trbVolume->value();
    lblVolume->setText(QString::number(level) + u'%');
    if (fPlayer.SoundPlaying())
        fVolume.SetVolume(level);
    if (!Loading)
        fAppIni.WriteInteger(Setting::DefaultVolumeLevel, level);
}

void TAlarmForm::chkVolumeOnClick()
{
    const bool on = chkVolumeOn->isChecked();
    trbVolume->setVisible(on);
    lblVolume->setVisible(on);
    if (!Loading)
        fAppIni.Write(Setting::DefaultVolumeOn, on);
}

bool TAlarmForm::ConfirmSound(const QString& sound)
{
    if (const QString tag = LineTagIn(sound); !tag.isEmpty()) {
        fDialogs.ShowWarning(QStringLiteral("The sound cannot contain the text %1: an alarm keeps "
                                            "its parts apart with it.")
                                 .arg(tag));
        return false;
    }
    if (sound.isEmpty() || IsUrl(sound))
        return true;
    const QString path = fSounds.ResolveSoundPath(sound);
    const QFileInfo info(path);
    if (!info.exists())
        return fDialogs.Confirm(
            QStringLiteral("The sound \"%1\" does not exist: at alarm time the alarm will only "
                           "beep.\r\nKeep it anyway?")
                .arg(path),
            QStringLiteral("AlarmSoundMissing"));
    if (info.isDir() && PickRandomSoundFile(path) == path)
        return fDialogs.Confirm(
            QStringLiteral("The folder \"%1\" holds no .mp3, .wav or .wma file: at alarm time "
                           "it will be opened and no sound will play.\r\nKeep it anyway?")
                .arg(path),
            QStringLiteral("AlarmSoundFolderEmpty"));
    return true;
}
