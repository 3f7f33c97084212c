// Watches the system's time zone the way the program does (TZ unset, so /etc/localtime), and
// prints the local time of one fixed moment before and after the first reported change.
#include "platform/ClockWatch.h"
#include "support/Clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace std::chrono;

namespace {

void PrintLocalNoon(const char* label)
{
    const LocalSeconds local = UtcToLocal(sys_days(2026y / July / 1) + hours(12));
    const hh_mm_ss time(local - floor<days>(local));
    std::printf("%s=%02d:%02d\n", label, int(time.hours().count()), int(time.minutes().count()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TClockWatch watch;
    std::printf("zone=%s\n", qPrintable(watch.ZoneFile()));
    PrintLocalNoon("before");
    QObject::connect(&watch, &TClockWatch::SystemTimeChanged, &app, [&app] {
        PrintLocalNoon("after");
        app.quit();
    });
    QTimer::singleShot(20000, &app, [&app] { app.exit(1); });
    return app.exec();
}
