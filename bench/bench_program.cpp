// The real program as a user meets it, on the X server, bus and sound server that
// bench/program.sh starts: how often it wakes up at rest, how soon a due alarm is on screen and
// audible, and how fast and large it starts with long alarm lists. Prints the figures.
//
// BENCH_SETTLE_S (20) and BENCH_IDLE_S (60) shorten the rest measurements while iterating;
// BENCH_ONLY=idle|firing|start runs one part. BENCH_ONLY=leak runs BENCH_FIRINGS (200) alarms in
// a row, BENCH_APART_S (2) seconds apart, and prints how memory grows.
#include "PortableProgram.h"
#include "SoundRecording.h"
#include "alarms/AlarmLine.h"
#include "app/AppIniClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

double RealMs()
{
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

int EnvSeconds(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString Join(const std::vector<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', 1);
    return parts.join(QStringLiteral(" "));
}

/// What the X server tells about top-level windows: created, mapped, painted (damage), each
/// stamped with the wall-clock time it arrived.
class TXWatch
{
public:
    enum Kind
    {
        Mapped,
        Unmapped,
        Damaged
    };
    struct Event
    {
        Kind Type;
        Window Win;
        double AtMs;
        int Width;
    };

    bool Start()
    {
        // Windows come and go while they are looked at, and input-only ones have no contents:
        // the errors that follow mean nothing here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        fDisplay = XOpenDisplay(nullptr);
        if (!fDisplay)
            return false;
        int error = 0;
        if (!XDamageQueryExtension(fDisplay, &fDamageEvent, &error))
            return false;
        const Window root = DefaultRootWindow(fDisplay);
        XSelectInput(fDisplay, root, SubstructureNotifyMask);
        // Windows that exist already are watched too: a window made hidden at start is mapped
        // only when its time comes.
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(fDisplay, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                Watch(children[i]);
            XFree(children);
        }
        XFlush(fDisplay);
        fThread = std::thread([this] { Run(); });
        return true;
    }

    ~TXWatch()
    {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        if (fDisplay)
            XCloseDisplay(fDisplay);
    }

    std::vector<Event> Events()
    {
        std::lock_guard lock(fMutex);
        return fEvents;
    }

    /// @return the first event of the kind at or after the time on a window at least this wide
    /// (damage: on the given window)
    std::optional<Event> First(Kind type, double fromMs, int minWidth, Window win = 0)
    {
        for (const Event& e : Events())
            if (e.Type == type && e.AtMs >= fromMs && (win ? e.Win == win : e.Width >= minWidth))
                return e;
        return std::nullopt;
    }

private:
    void Watch(Window win)
    {
        if (fDamages.count(win))
            return;
        fDamages[win] = XDamageCreate(fDisplay, win, XDamageReportNonEmpty);
    }

    void Run()
    {
        pollfd fd{ConnectionNumber(fDisplay), POLLIN, 0};
        while (!fStop) {
            if (!XPending(fDisplay)) {
                poll(&fd, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(fDisplay, &event);
            const double at = RealMs();
            if (event.type == CreateNotify) {
                Watch(event.xcreatewindow.window);
            } else if (event.type == MapNotify) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(fDisplay, event.xmap.window, &attributes);
                Add({Mapped, event.xmap.window, at, attributes.width});
            } else if (event.type == UnmapNotify) {
                Add({Unmapped, event.xunmap.window, at, 0});
            } else if (event.type == fDamageEvent + XDamageNotify) {
                const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
                XDamageSubtract(fDisplay, damage->damage, None, None);
                Add({Damaged, damage->drawable, at, 0});
            }
            XFlush(fDisplay);
        }
    }

    void Add(const Event& event)
    {
        std::lock_guard lock(fMutex);
        fEvents.push_back(event);
    }

    Display* fDisplay = nullptr;
    int fDamageEvent = 0;
    std::map<Window, Damage> fDamages;
    std::thread fThread;
    std::atomic<bool> fStop = false;
    std::mutex fMutex;
    std::vector<Event> fEvents;
};

/// Asks a window to close as a window manager would, through WM_DELETE_WINDOW.
void CloseWindow(Window win)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = win;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, win, False, NoEventMask, &event);
    XCloseDisplay(display);
}

/// @return voluntary plus non-voluntary context switches of each thread of the process
std::map<QString, long long> ContextSwitches(qint64 pid)
{
    std::map<QString, long long> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                threads[task] += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return threads;
}

/// @return the process's resident memory in MiB
double ResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return NAN;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return NAN;
}

void Sleep(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

/// A one-time alarm a year ahead: on the list, never due during the run.
QString FarAlarm(int i)
{
    const Clock clock;
    TAlarmRecord alarm;
    const LocalSeconds at = clock.Now() + days(365) + minutes(i % 1440);
    alarm.Date = floor<days>(at);
    alarm.Time = at - floor<days>(at);
    alarm.Label = QStringLiteral("Alarm number %1").arg(i);
    alarm.RepeatKind = rkOneTime;
    return EncodeAlarmLine(alarm);
}

bool WriteSettings(TPortableProgram& program, bool visible, const QStringList& alarms)
{
    TAppIni ini;
    ini.SetFileName(program.IniPath());
    return ini.WriteBool(QStringLiteral("FirstStarted"), true) &&
           ini.WriteBool(QStringLiteral("TMainFormVisible"), visible) &&
           ini.WriteList(QStringLiteral("Alarms"), alarms);
}

/// @return wake-ups per minute over the window, after settling
double WakeupsPerMinute(qint64 pid, int settle, int window)
{
    Sleep(settle);
    const auto before = ContextSwitches(pid);
    Sleep(window);
    // Per thread: a thread that ended meanwhile takes its count with it (its last switches are
    // missed), one that began counts from zero.
    long long switches = 0;
    for (const auto& [thread, count] : ContextSwitches(pid)) {
        const auto earlier = before.find(thread);
        switches += count - (earlier == before.end() ? 0 : earlier->second);
    }
    return double(switches) * 60.0 / window;
}

void Stop(TPortableProgram& program)
{
    if (program.Process().state() != QProcess::NotRunning)
        program.Signal(SIGTERM, 30000);
}

void BenchIdle()
{
    const int settle = EnvSeconds("BENCH_SETTLE_S", 20);
    const int window = EnvSeconds("BENCH_IDLE_S", 60);
    const QStringList alarms = {FarAlarm(1), FarAlarm(2), FarAlarm(3)};
    std::printf("(a) wake-ups per minute at rest, all threads (%d s window after %d s settling):\n", window, settle);
    {
        TPortableProgram program;
        WriteSettings(program, false, alarms);
        program.Start();
        const qint64 pid = program.Process().processId();
        std::printf("    hidden (tray only):        %.0f\n", WakeupsPerMinute(pid, settle, window));
        std::fflush(stdout);
        // A second start hands over to the running one, which shows its window.
        QProcess::execute(program.Binary(), {});
        std::printf("    main window shown:         %.0f\n", WakeupsPerMinute(pid, settle, window));
        std::fflush(stdout);
        Stop(program);
    }
    {
        TPortableProgram program;
        WriteSettings(program, false, alarms);
        QProcessEnvironment noServer;
        noServer.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nowhere/pulse/native"));
        program.Start({}, noServer);
        const qint64 pid = program.Process().processId();
        std::printf("    hidden, no sound server:   %.0f\n", WakeupsPerMinute(pid, settle, window));
        std::fflush(stdout);
        // Its start-up warning says that nothing can be heard, counting down on screen for a
        // minute: once it has closed the program is at rest.
        const int warningLeft = std::max(0, 65 - settle - window);
        std::printf("    ... once its warning shut: %.0f\n", WakeupsPerMinute(pid, warningLeft, window));
        std::fflush(stdout);
        Stop(program);
    }
}

void BenchFiring()
{
    constexpr int Firings = 5;
    constexpr int FirstAfter = 15;
    constexpr int Apart = 8;
    constexpr int Rate = 48000;
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), tone,
                                              QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                                              QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.8")});
    TPortableProgram program;
    const Clock clock;
    const sys_seconds start = ceil<seconds>(system_clock::now());
    std::vector<double> dueMs;
    QStringList alarms;
    for (int i = 0; i < Firings; ++i) {
        const sys_seconds due = start + seconds(FirstAfter + i * Apart);
        dueMs.push_back(double(duration_cast<milliseconds>(due.time_since_epoch()).count()));
        const LocalSeconds local = UtcToLocal(due);
        TAlarmRecord alarm;
        alarm.Date = floor<days>(local);
        alarm.Time = local - floor<days>(local);
        alarm.RepeatKind = rkOneTime;
        alarm.Label = QStringLiteral("Firing %1").arg(i + 1);
        alarm.Sound = tone;
        alarm.SoundLoop = true;
        alarms << EncodeAlarmLine(alarm);
    }
    for (int i = 0; i < 3; ++i)
        alarms << FarAlarm(i);
    WriteSettings(program, false, alarms);

    TXWatch watch;
    if (!watch.Start()) {
        std::printf("(b) no X display with the DAMAGE extension\n");
        return;
    }
    TMonitorRecording recording(dir.filePath(QStringLiteral("rec.wav")));
    const bool recorded = recording.Start();
    // The wall clock and the monotonic clock of the recording, side by side.
    const double realMinusMono = RealMs() - MonotonicMs();
    program.Start();

    std::vector<double> mapped, painted;
    for (int i = 0; i < Firings; ++i) {
        const double due = dueMs[size_t(i)];
        std::optional<TXWatch::Event> map, paint;
        while (RealMs() < due + 10000 && !(map = watch.First(TXWatch::Mapped, due - 1000, 300)))
            Sleep(0.05);
        if (!map) {
            std::printf("    firing %d: the window did not appear\n", i + 1);
            break;
        }
        while (RealMs() < due + 10000 && !(paint = watch.First(TXWatch::Damaged, map->AtMs, 0, map->Win)))
            Sleep(0.05);
        mapped.push_back(map->AtMs - due);
        if (paint)
            painted.push_back(paint->AtMs - due);
        Sleep(1.5);
        // Taken first: the window may be gone before the request's round trip is over.
        const double closedAt = RealMs();
        CloseWindow(map->Win);
        while (RealMs() < closedAt + 5000 && !watch.First(TXWatch::Unmapped, closedAt, 0, map->Win))
            Sleep(0.05);
    }
    recording.Stop();
    Stop(program);

    std::printf("(b) due second -> alarm window, %d firings (ms; median, then each):\n", Firings);
    std::printf("    mapped:        %6.1f   [%s]\n", Median(mapped), qPrintable(Join(mapped)));
    std::printf("    first painted: %6.1f   [%s]\n", Median(painted), qPrintable(Join(painted)));
    if (!recorded) {
        std::printf("(c) the sound server's monitor could not be recorded\n");
        return;
    }
    const std::vector<float> samples = recording.Samples(Rate);
    const double lastMs = recording.StopTime() + realMinusMono;
    const auto heardAt = [&](size_t i) { return lastMs - double(samples.size() - i) * 1000.0 / Rate; };
    std::vector<double> audible;
    for (double due : dueMs) {
        for (size_t i = 0; i < samples.size(); ++i) {
            if (heardAt(i) < due - 500 || std::abs(samples[i]) <= 0.05f)
                continue;
            if (heardAt(i) < due + 10000)
                audible.push_back(heardAt(i) - due);
            break;
        }
    }
    std::printf("(c) due second -> first audible sample (ms, +-10; median, then each):\n");
    std::printf("    %6.1f   [%s]\n", Median(audible), qPrintable(Join(audible)));
}

/// Many alarms in a row, each answered as soon as it is on screen: how resident memory grows
/// per firing. Prints the process id first, so that a heap profiler can be attached.
void BenchFiringsInARow()
{
    const int firings = EnvSeconds("BENCH_FIRINGS", 200);
    const int apart = EnvSeconds("BENCH_APART_S", 2);
    constexpr int FirstAfter = 25;
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), tone,
                                              QStringLiteral("synth"), QStringLiteral("0.5"), QStringLiteral("sine"),
                                              QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")});
    TPortableProgram program;
    const sys_seconds start = ceil<seconds>(system_clock::now());
    std::vector<double> dueMs;
    QStringList alarms;
    for (int i = 0; i < firings; ++i) {
        const sys_seconds due = start + seconds(FirstAfter + i * apart);
        dueMs.push_back(double(duration_cast<milliseconds>(due.time_since_epoch()).count()));
        const LocalSeconds local = UtcToLocal(due);
        TAlarmRecord alarm;
        alarm.Date = floor<days>(local);
        alarm.Time = local - floor<days>(local);
        alarm.RepeatKind = rkOneTime;
        alarm.Label = QStringLiteral("Firing %1").arg(i + 1);
        // BENCH_SILENT: alarms without a sound, to tell the sound's share from the window's.
        if (qEnvironmentVariableIsEmpty("BENCH_SILENT"))
            alarm.Sound = tone;
        alarms << EncodeAlarmLine(alarm);
    }
    WriteSettings(program, false, alarms);
    TXWatch watch;
    if (!watch.Start())
        return;
    // BENCH_WRAP runs the program under a tool (a heap profiler) that runs it as its child.
    const QStringList wrap = qEnvironmentVariable("BENCH_WRAP").split(u' ', Qt::SkipEmptyParts);
    QProcess wrapped;
    qint64 pid = 0;
    if (wrap.isEmpty()) {
        program.Start();
        pid = program.Process().processId();
    } else {
        wrapped.start(wrap.first(), wrap.mid(1) + QStringList{program.Binary()});
        wrapped.waitForStarted();
        const QString binary = program.Binary();
        for (int tries = 0; tries < 200 && pid == 0; ++tries) {
            Sleep(0.05);
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry)) == binary)
                    pid = entry.toLongLong();
            }
        }
    }
    std::printf("(e) %d firings %d s apart, each answered once painted; program pid %lld\n", firings, apart,
                static_cast<long long>(pid));
    std::fflush(stdout);
    double firstRss = NAN;
    int firstAt = 0;
    for (int i = 0; i < firings; ++i) {
        const double due = dueMs[size_t(i)];
        std::optional<TXWatch::Event> map, paint;
        while (RealMs() < due + 20000 && !(map = watch.First(TXWatch::Mapped, due - 500, 300)))
            Sleep(0.05);
        if (!map) {
            std::printf("    firing %d: the window did not appear\n", i + 1);
            break;
        }
        while (RealMs() < due + 20000 && !(paint = watch.First(TXWatch::Damaged, map->AtMs, 0, map->Win)))
            Sleep(0.05);
        Sleep(0.2);
        // Taken first: the window may be gone before the request's round trip is over.
        const double closedAt = RealMs();
        CloseWindow(map->Win);
        while (RealMs() < closedAt + 5000 && !watch.First(TXWatch::Unmapped, closedAt, 0, map->Win))
            Sleep(0.05);
        if (!watch.First(TXWatch::Unmapped, closedAt, 0, map->Win))
            std::printf("    firing %d: the window stayed after it was closed\n", i + 1);
        const int done = i + 1;
        if (done == 10 || done % 50 == 0 || done == firings) {
            Sleep(0.5);
            const double rss = ResidentMiB(pid);
            if (done == 10) {
                firstRss = rss;
                firstAt = done;
            }
            std::printf("    after %3d firings: VmRSS %.1f MiB", done, rss);
            if (done > firstAt && firstAt > 0)
                std::printf("  (%.1f kB per firing since firing %d)", (rss - firstRss) * 1024 / (done - firstAt), firstAt);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    if (wrap.isEmpty()) {
        Stop(program);
    } else {
        ::kill(pid_t(pid), SIGTERM);
        wrapped.waitForFinished(120000);
    }
}

void BenchStart()
{
    constexpr int Runs = 3;
    std::printf("(d) start -> main window mapped, and resident memory 3 s later (median of %d starts):\n", Runs);
    TXWatch watch;
    if (!watch.Start()) {
        std::printf("    no X display with the DAMAGE extension\n");
        return;
    }
    for (int count : {0, 1000, 10000}) {
        QStringList alarms;
        for (int i = 0; i < count; ++i)
            alarms << FarAlarm(i);
        std::vector<double> mapped, resident;
        for (int run = 0; run < Runs; ++run) {
            TPortableProgram program;
            WriteSettings(program, true, alarms);
            Sleep(1);
            const double started = RealMs();
            program.Start();
            std::optional<TXWatch::Event> map;
            while (RealMs() < started + 30000 && !(map = watch.First(TXWatch::Mapped, started, 300)))
                Sleep(0.02);
            if (map)
                mapped.push_back(map->AtMs - started);
            Sleep(3);
            resident.push_back(ResidentMiB(program.Process().processId()));
            Stop(program);
        }
        std::printf("    %5d alarms: mapped %6.1f ms [%s]   VmRSS %5.1f MiB [%s]\n", count, Median(mapped),
                    qPrintable(Join(mapped)), Median(resident), qPrintable(Join(resident)));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DAWNBELL_PORTABLE_DIR")) {
        std::fprintf(stderr, "run through bench/program.sh (needs DISPLAY and DAWNBELL_PORTABLE_DIR)\n");
        return 2;
    }
    const QString only = qEnvironmentVariable("BENCH_ONLY");
    if (only.isEmpty() || only == QLatin1String("idle"))
        BenchIdle();
    if (only.isEmpty() || only == QLatin1String("firing"))
        BenchFiring();
    if (only.isEmpty() || only == QLatin1String("start"))
        BenchStart();
    // Long: only on request.
    if (only == QLatin1String("leak"))
        BenchFiringsInARow();
    return 0;
}
