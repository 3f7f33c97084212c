// Arms a wake-capable timer one whole second ahead, waits for it and prints what happened, so
// that a test can see the timer fall back when the user may not wake the computer. With an
// argument, wake timers come from that helper program.
#include "platform/WaitableTimerLinux.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>

using namespace std::chrono;

namespace {

// The clock of the one armed timer descriptor of this process, or -1.
int ArmedClock()
{
    const QRegularExpression clock(QStringLiteral("^clockid: (\\d+)$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpression idle(QStringLiteral("^it_value: \\(0, 0\\)$"),
                                  QRegularExpression::MultilineOption);
    int armed = -1;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fdinfo")).entryList(QDir::Files)) {
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(info.readAll());
        const auto match = clock.match(text);
        if (match.hasMatch() && !idle.match(text).hasMatch())
            armed = armed < 0 ? match.captured(1).toInt() : -2;
    }
    return armed;
}

} // namespace

int main(int argc, char** argv)
{
    const QString wakeHelper = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool probe = ProbeWakeTimers(wakeHelper);
    const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell Wakeup"), wakeHelper);
    if (!timer) {
        std::printf("created=0\n");
        return 1;
    }
    const sys_seconds due = ceil<seconds>(system_clock::now()) + seconds(1);
    const bool armed = timer->Arm(UtcToLocal(due), true);
    const int clock = ArmedClock();
    const bool waited = armed && timer->Wait();
    const auto late = duration_cast<milliseconds>(system_clock::now() - due).count();
    std::printf("created=1 probe=%d armed=%d clock=%d waited=%d late_ms=%lld\n", probe, armed,
                clock, waited, static_cast<long long>(late));
    return 0;
}
