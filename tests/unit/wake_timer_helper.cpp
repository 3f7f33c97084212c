// Arms a wake-capable timer one whole second ahead, waits for it and prints what happened, so
// that a test can see the timer fall back when the user may not wake the computer.
#include "platform/WaitableTimerLinux.h"

#include <chrono>
#include <cstdio>

using namespace std::chrono;

int main()
{
    const bool probe = ProbeWakeTimers();
    const auto timer = CreateWaitableTimer(QStringLiteral("Dawnbell Wakeup"));
    if (!timer) {
        std::printf("created=0\n");
        return 1;
    }
    const sys_seconds due = ceil<seconds>(system_clock::now()) + seconds(1);
    const bool armed = timer->Arm(UtcToLocal(due), true);
    const bool waited = armed && timer->Wait();
    const auto late = duration_cast<milliseconds>(system_clock::now() - due).count();
    std::printf("created=1 probe=%d armed=%d waited=%d late_ms=%lld\n", probe, armed, waited,
                static_cast<long long>(late));
    return 0;
}
