#pragma once

#include "alarms/AlarmLine.h"
#include "forms/VelForms.h"

#include <QDateEdit>
#include <array>
#include <functional>

class Clock;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;
class QTimer;
class QToolButton;
class TAppIni;
class TDialogs;
class TSelectTimeForm;
class TSoundCatalogue;
class TSoundPlayer;
class TVolumeSet;
struct TTimeFormat;

/// The alarm editor's date field: a calendar drops down with a Today button, and a text that
/// is not a date when the user leaves the field becomes today.
class TAlarmDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    /// today gives the current date of the program's clock.
    TAlarmDateEdit(std::function<QDate()> today, QWidget* parent = nullptr);

    void fixup(QString& input) const override;

    QPushButton* btnToday;

private:
    void btnTodayClick();

    std::function<QDate()> fToday;
};

/// What the alarm editor works with. Every object must outlive the editor.
struct TAlarmFormServices
{
    /// Where the defaults for new alarms are remembered.
    TAppIni& AppIni;
    const Clock& SystemClock;
    /// Read whenever the editor lays itself out (ApplyScaling) and when the picker opens.
    const TTimeFormat& TimeFormat;
    const TSoundCatalogue& Sounds;
    TSoundPlayer& Player;
    TVolumeSet& Volume;
    TDialogs& Dialogs;
    /// Whether the computer can be woken by a timer at all.
    bool WakeTimersSupported = false;
    /// Whether the power settings let timers wake the computer.
    bool WakeTimersAllowed = true;
};

/// The alarm as the Online Alarm Clock button hands it on.
struct TOnlineAlarmRequest
{
    TimeOfDay Time{};
    QString Label;
    /// The file name of a built-in sound, else the text of the sound field.
    QString Sound;
    bool SoundLoop = false;
};

/// The modal dialog in which one alarm is made or changed: repeat rule, date, time, weekdays,
/// label, sound with a preview, volume and switches. The caption shows the alarm's next
/// occurrence as the user changes it. The volume switch and level and the chosen sound are
/// remembered as the defaults for the next new alarm as soon as they are shown or changed.
class TAlarmForm : public TVelDialog
{
    Q_OBJECT

public:
    /// Where the editor's links lead; a link left empty opens nothing.
    struct TLinks
    {
        /// The page that explains how to let timers wake the computer.
        std::function<void()> OpenWakeTimersPage;
        /// The page about the repeat kinds the other alarm product offers.
        std::function<void()> OpenMoreInfo;
        std::function<void(const TOnlineAlarmRequest&)> OpenOnlineAlarmClock;
        /// Whether the Online Alarm Clock button is offered; asked whenever the language is
        /// applied. Empty: not offered.
        std::function<bool()> OnlineAlarmClockAvailable;
    };

    explicit TAlarmForm(const TAlarmFormServices& services, QWidget* parent = nullptr);
    ~TAlarmForm() override;

    void ApplyLanguage() override;
    /// Puts the weekday boxes in the locale's week order with the current day names.
    void ApplyDayNames();
    /// Lays the dialog out anew for the screen's scale and the user's time format, then
    /// translates it.
    void ApplyScaling();
    /// Loads the alarm, shows the dialog modally and, for OK, writes the edited alarm back.
    /// @return true for OK; for Cancel the alarm is left exactly as it was
    bool Execute(TAlarmRecord& alarm);
    /// The Play button shows Stop while a sound plays.
    void SetPlayButtonState(bool playing);

    TLinks Links;
    bool WakeTimersSupported = false;
    bool WakeTimersAllowed = true;
    /// The controls are being filled from the alarm: their handlers stay idle.
    bool Loading = false;
    /// The date was set from the alarm or by the user, so a one-time alarm keeps it.
    bool DateTouched = false;

    QGroupBox* gbOccurs;
    QRadioButton* rbOneTime;
    QRadioButton* rbDaily;
    QRadioButton* rbWeekly;
    QRadioButton* rbMonthly;
    QRadioButton* rbYearly;
    QGroupBox* gbTime;
    QTimeEdit* edtTime;
    QToolButton* btnTime;
    QGroupBox* gbRepeat;
    TAlarmDateEdit* edtDate;
    QLabel* lblDateInfo;
    /// One box per weekday, from the locale's first day of the week down.
    std::array<QCheckBox*, 7> chkDay;
    QPushButton* btnMoreInfo;
    QLabel* lblLabel;
    QPlainTextEdit* memoLabel;
    QCheckBox* chkShowMessage;
    QLabel* lblSound;
    QComboBox* cbSound;
    QToolButton* btnPlaySound;
    QPushButton* btnSoundFile;
    QCheckBox* chkVolumeOn;
    QSlider* trbVolume;
    QLabel* lblVolume;
    QCheckBox* chkSoundLoop;
    QCheckBox* chkSnooze;
    QCheckBox* chkWakeup;
    QCheckBox* chkMonitorOn;
    QLabel* lblWakeup;
    QPushButton* btnOpenWebsite;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QTimer* tmrCorrectFormPosition;
    /// The time picker of btnTime.
    TSelectTimeForm* SelectTimeForm;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction and layout (Alarm.cpp).
    void CreateControls();
    void ArrangeControls();
    void ArrangeVolumeRow();
    void ConnectHandlers();

    // The alarm and its repeat rule (Alarm.cpp).
    void LoadFromAlarm();
    void StoreToAlarm(const QString& label, const QString& sound);
    void StoreRepeatAndTime();
    void UpdateCaption();
    void UpdateRepeatControls();
    void UpdateDateInfo();
    void CheckOneTimeDate();
    TRepeatKind CheckedRepeatKind() const;
    void SetDateSilently(LocalSeconds date);
    LocalSeconds EditorDate() const;
    TimeOfDay EditorTime() const;
    void rbOneTimeClick();
    void rbWeeklyClick();
    void edtDatePropertiesEditValueChanged();
    void edtTimePropertiesChange();
    void btnTimeClick();
    void btnOkClick();
    void btnOpenWebsiteClick();
    QString LabelText() const;
    bool ConfirmLabel(const QString& label);

    // The sound row and the volume (AlarmSound.cpp).
    bool IsNoSound() const;
    void FillSoundCombo();
    void SetSoundText(const QString& text);
    void cbSoundChange();
    void btnPlaySoundClick(bool clicked);
    void btnSoundFileClick();
    void trbVolumeChange();
    void chkVolumeOnClick();
    bool ConfirmSound(const QString& sound);
    QString SoundFilter() const;

    TAppIni& fAppIni;
    const Clock& fClock;
    const TTimeFormat& fTimeFormat;
    const TSoundCatalogue& fSounds;
    TSoundPlayer& fPlayer;
    TVolumeSet& fVolume;
    TDialogs& fDialogs;

    /// The alarm being edited; the caller's record changes only with OK.
    TAlarmRecord fAlarm;
    /// The weekday (0 = Sunday) of each box, as the labels were last written.
    std::array<int, 7> fDayOfBox{};
    /// The sound's file name, so that a change of language shows it under its new name.
    QString fSoundFile;
    /// Where Browse opens next, kept between uses.
    QString fBrowseFolder;
};
