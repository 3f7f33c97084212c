// Any bytes as Data.ini: the settings store reads them in whatever encoding they come, its typed
// reads fall back, the alarm list read from them is bounded by the file (a damaged count is only
// a hint), holds only alarm lines, and reads back the same once stored.
#include "FuzzSupport.h"
#include "alarms/AlarmLine.h"
#include "app/AlarmListStorage.h"
#include "app/AppIniClass.h"
#include "support/TextFile.h"

namespace {

void ReadSettings(const TAppIni& ini)
{
    for (const auto& setting : {Setting::FirstStarted, Setting::TMainFormVisible,
                                Setting::StayOnTop, Setting::DefaultVolumeOn})
        ini.Read(setting);
    for (const auto& setting :
         {Setting::SnoozeTime, Setting::ArrangeBy, Setting::PlaySoundDuration})
        ini.Read(setting);
    ini.Read(Setting::DefaultSoundName);
    ini.ReadInteger(Setting::DefaultVolumeLevel, 80);
    ini.ReadString(Setting::Language, QString());
    ini.ReadList(Setting::ExceptMessage);
    const TPlacementRecord form{100, 100, 400, 600, false};
    for (const bool canMaximise : {false, true})
        ini.RestoreFormPlacement(form, false, Setting::TMainFormPlacement, canMaximise);
    ini.RestoreFormPlacement(form, true, Setting::TFloatingFormPlacement, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PinTimeZone();
    const QByteArray bytes = InputBytes(data, size);
    const QString fileName = ScratchFileOf(QStringLiteral("Data.ini"), bytes);
    const TFixedClock clock;
    // An item is one line of the file, and the holes a damaged index leaves are never more
    // than the items present.
    const qsizetype fileLines = SplitTextLines(DecodeText(bytes).Text).size();

    TAppIni ini;
    ini.SetFileName(fileName);
    ReadSettings(ini);
    bool clean = false;
    const QStringList stored = ini.ReadList(Setting::Alarms, &clean);
    Check(stored.size() <= 2 * fileLines);

    const QStringList alarms = LoadAlarmList(ini, clock);
    Check(alarms.size() <= stored.size());
    for (const QString& line : alarms) {
        Check(IsAlarmLine(line));
        Check(!line.contains(u'\r') && !line.contains(u'\n'));
    }
    // A file that could not be read cleanly and not be copied is never written over.
    if (ini.ReadProblem() && ini.ReadProblem()->CopyName.isEmpty())
        return 0;
    if (!ini.WriteList(Setting::Alarms, alarms))
        return 0;
    TAppIni again;
    again.SetFileName(fileName);
    bool cleanAgain = false;
    Check(again.ReadList(Setting::Alarms, &cleanAgain) == alarms);
    Check(cleanAgain);
    Check(again.Read(Setting::SnoozeTime) == ini.Read(Setting::SnoozeTime));
    return 0;
}
