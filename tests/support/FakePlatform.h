#pragma once

#include "Fakes.h"
#include "TestSupport.h"
#include "forms/VelMessage.h"
#include "ui/Platform.h"

#include <QStringList>

/// Answers the windows' questions without showing anything: every message is recorded, every
/// question gets the answer set, and a file dialog returns the file set for it.
class TFakeDialogs final : public TDialogs
{
public:
    void ShowWarning(const QString& text) override { Warnings << text; }
    void ShowError(const QString& text) override { Errors << text; }
    bool Confirm(const QString& text, const QString&) override
    {
        Questions << text;
        return ConfirmAnswer;
    }
    QString ChooseFileToOpen(QWidget*, const QString& folder, const QString& filter) override
    {
        OpenFolder = folder;
        OpenFilter = filter;
        return FileToOpen;
    }
    QString ChooseFileToSave(QWidget*, const QString&, const QString&) override
    {
        return FileToSave;
    }

    /// Everything shown, warnings and errors alike, in order.
    QStringList Messages() const { return Warnings + Errors; }

    QStringList Warnings;
    QStringList Errors;
    QStringList Questions;
    bool ConfirmAnswer = true;
    QString FileToOpen;
    QString FileToSave;
    /// The start folder and the filter of the last file chosen to open.
    QString OpenFolder;
    QString OpenFilter;
};

/// Every stand-in the windows need, put together as the program's entry puts the real ones.
struct TFakePlatform
{
    explicit TFakePlatform(InstanceChannel* instances = nullptr) : Instances(instances) {}

    TSettableClock Clock;
    TFakeAudioOutput Audio;
    TFakeTones Tones;
    TFakeSystemVolume Volume;
    TFakeWaitableTimer AlarmTimer;
    TFakeWaitableTimer WakeTimer;
    TFakeDisplayServer Screen;
    TFakeDesktop Shell;
    TFakeDialogs Dialogs;
    InstanceChannel* Instances;
    TPlatform Platform{Clock, Audio,  Tones.Opener(), Volume,  AlarmTimer, WakeTimer, true,
                       true,  Screen, Shell,          Dialogs, Instances,  {}};
};
