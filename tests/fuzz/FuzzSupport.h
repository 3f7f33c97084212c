#pragma once
// What the fuzz targets share: a clock that stands still, a check that stops the run, the time
// zone pinned, and a scratch folder for the readers that take a file.
#include "support/Clock.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/// 12 March 2026, 08:15 UTC, whatever the run's real time.
class TFixedClock : public Clock
{
public:
    SysMilliseconds NowUtc() const override
    {
        using namespace std::chrono;
        return SysMilliseconds(sys_days(year(2026) / 3 / 12) + hours(8) + minutes(15));
    }
};

/// A broken promise is a finding: say which, and abort, so that libFuzzer keeps the input.
inline void Check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "Check failed at %s:%d\n", file, line);
    std::abort();
}

/// Runs once per process: local time is Berlin's, with its summer-time changes.
void PinTimeZone();

/// @return a folder of this process's own for files the fuzzed readers open, in memory where
/// the system has a tmpfs (/dev/shm), so that a run costs no disk writes
const QString& ScratchFolder();

/// Empties the scratch folder, which a reader may have filled with copies or temporaries.
void ClearScratchFolder();

/// Empties the scratch folder and writes the bytes into a file of it.
/// @return the file's path
QString ScratchFileOf(const QString& name, const QByteArray& bytes);

inline QByteArray InputBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}
