#include "platform/WaitableTimerLinux.h"

#include "platform/TimerFd.h"
#include "support/VelLibLog.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace std::chrono;

namespace {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Only CLOCK_REALTIME_ALARM wakes the computer, and only a process with CAP_WAKE_ALARM on a
// machine with a wake-capable real-time clock may use it. Elsewhere the kernel answers EPERM
// or EINVAL, which is what "waking is not supported" looks like here: the timer is then set on
// CLOCK_REALTIME and still fires while the computer runs.
bool WakeRefused(int error)
{
    return error == EPERM || error == EINVAL;
}

// Owns a descriptor of the C library; closed with the object.
class TDescriptor
{
public:
    explicit TDescriptor(int fd = -1) : fFd(fd) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() { Reset(); }
    int Get() const { return fFd; }
    int Release() { return std::exchange(fFd, -1); }
    void Reset(int fd = -1)
    {
        if (fFd >= 0)
            close(fFd);
        fFd = fd;
    }

private:
    int fFd;
};

QString DescribeExit(int status)
{
    if (WIFEXITED(status))
        return QStringLiteral("it ended with status %1").arg(WEXITSTATUS(status));
    return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
}

// The helper answers within milliseconds; a helper that hangs must not freeze the program.
constexpr int HelperAnswerMs = 5000;

// Runs the wake helper for one due time and receives the wake timer it has set.
// @return the timer's descriptor, or -1 with the reason in problem
int RequestWakeTimer(const QString& helper, sys_seconds due, QString& problem)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        problem = ErrorText(errno);
        return -1;
    }
    TDescriptor ours(pair[0]);
    TDescriptor theirs(pair[1]);
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        problem = ErrorText(errno);
        return -1;
    }
    TDescriptor messages(pipe[0]);
    TDescriptor messagesIn(pipe[1]);

    QByteArray path = QFile::encodeName(helper);
    QByteArray seconds = QByteArray::number(qint64(due.time_since_epoch().count()));
    char* arguments[] = {path.data(), seconds.data(), nullptr};
    char* environment[] = {nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messagesIn.Get(), STDERR_FILENO);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, path.constData(), &actions, nullptr, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    theirs.Reset();
    messagesIn.Reset();
    if (spawned != 0) {
        problem = ErrorText(spawned);
        return -1;
    }

    TDescriptor timer;
    pollfd answer{ours.Get(), POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&answer, 1, HelperAnswerMs);
    while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        char byte = 0;
        iovec data{&byte, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (recvmsg(ours.Get(), &message, MSG_CMSG_CLOEXEC) == 1) {
            const cmsghdr* rights = CMSG_FIRSTHDR(&message);
            if (rights && rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS &&
                rights->cmsg_len == CMSG_LEN(sizeof(int))) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(rights), sizeof fd);
                timer.Reset(fd);
            }
        }
    } else {
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a timer descriptor answers this; anything else handed over is refused.
    itimerspec current{};
    if (timer.Get() >= 0 && timerfd_gettime(timer.Get(), &current) == 0)
        return timer.Release();
    char text[512] = {};
    const ssize_t length = read(messages.Get(), text, sizeof text - 1);
    problem = length > 0 ? QString::fromLocal8Bit(text, int(length)).trimmed()
                         : (ready > 0 ? DescribeExit(status) : QStringLiteral("it did not answer"));
    return -1;
}

class TWaitableTimerLinux final : public WaitableTimer
{
public:
    TWaitableTimerLinux(const QString& name, const QString& wakeHelper)
        : fName(name), fClock(CLOCK_REALTIME), fWake(CLOCK_REALTIME_ALARM),
          fWakeChanged(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        // A user who may not set wake timers gets them from the helper. Until the first one
        // comes, a plain timer that is never set holds the place the waiting thread polls.
        if (!fWake.Valid() && WakeRefused(fWake.CreateError()) && !wakeHelper.isEmpty() &&
            fWakeChanged.Get() >= 0) {
            TTimerFd placeholder(CLOCK_REALTIME);
            if (placeholder.Valid()) {
                fWakeHelper = wakeHelper;
                fWake.Replace(dup(placeholder.Handle()));
            }
        }
    }

    bool Created() const { return fClock.Valid(); }
    int CreateError() const { return fClock.CreateError(); }

    bool Arm(LocalSeconds moment, bool resume) override
    {
        const sys_time<nanoseconds> due = LocalToUtc(moment);
        // Cleared before setting, so that an expiry of the new due time, which may already
        // have passed, is never lost to a late clear.
        const bool wasSignalled = fSignalled.exchange(false);
        if (resume) {
            const int error = ArmWake(due);
            if (error == 0) {
                fClock.Disarm();
                return true;
            }
            if (!WakeRefused(error))
                return Failed(wasSignalled, error);
            LogWakeRefused(error);
        }
        if (!fClock.SetAbsolute(due))
            return Failed(wasSignalled, errno);
        DisarmWake();
        return true;
    }

    bool Wait() override
    {
        for (;;) {
            if (fSignalled)
                return true;
            pollfd fds[3] = {{fClock.Handle(), POLLIN, 0},
                             {fWake.Handle(), POLLIN, 0},
                             {fWakeChanged.Get(), POLLIN, 0}};
            const nfds_t count = fWake.Valid() ? 2 : 1;
            if (poll(fds, fWakeHelper.isEmpty() ? count : 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                WriteLog(
                    QStringLiteral("Waiting on timer %1 failed: %2").arg(fName, ErrorText(errno)));
                return false;
            }
            // The wake timer was replaced: poll the new one.
            if (!fWakeHelper.isEmpty() && fds[2].revents != 0) {
                std::uint64_t changes = 0;
                [[maybe_unused]] const ssize_t drained =
                    read(fWakeChanged.Get(), &changes, sizeof changes);
            }
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].revents == 0)
                    continue;
                TTimerFd& timer = i == 0 ? fClock : fWake;
                switch (timer.Read()) {
                case TTimerFd::TReadResult::Expired:
                    fSignalled = true;
                    return true;
                case TTimerFd::TReadResult::NotYet:
                    break;
                case TTimerFd::TReadResult::ClockSet:
                case TTimerFd::TReadResult::Failed:
                    WriteLog(QStringLiteral("Waiting on timer %1 failed: %2")
                                 .arg(fName, ErrorText(errno)));
                    return false;
                }
            }
        }
    }

    bool FireSoon() override
    {
        fSignalled = false;
        if (!fClock.SetRelative(milliseconds(1)))
            return false;
        DisarmWake();
        return true;
    }

private:
    // @return 0 when the wake timer is set, else the errno of the refusal
    int ArmWake(sys_time<nanoseconds> due)
    {
        if (fWakeHelper.isEmpty())
            return fWake.Valid() ? (fWake.SetAbsolute(due) ? 0 : errno) : fWake.CreateError();
        QString problem;
        const int timer = RequestWakeTimer(fWakeHelper, ceil<seconds>(due), problem);
        if (timer < 0) {
            if (!fWakeRefusalLogged)
                WriteLog(QStringLiteral("The wake helper %1 gave timer %2 no wake timer: %3")
                             .arg(fWakeHelper, fName, problem));
            return EPERM;
        }
        fWake.Replace(timer);
        fWakeFromHelper = true;
        WakeChanged();
        return 0;
    }

    void DisarmWake()
    {
        if (!fWake.Valid())
            return;
        if (fWakeHelper.isEmpty()) {
            fWake.Disarm();
            return;
        }
        // This user may not set a wake timer, not even to stop it; closing it cancels it.
        if (!fWakeFromHelper)
            return;
        TTimerFd placeholder(CLOCK_REALTIME);
        const int fd = placeholder.Valid() ? dup(placeholder.Handle()) : -1;
        if (fd < 0)
            return;
        fWake.Replace(fd);
        fWakeFromHelper = false;
        WakeChanged();
    }

    void WakeChanged()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fWakeChanged.Get(), &one, sizeof one);
    }

    bool Failed(bool wasSignalled, int error)
    {
        if (wasSignalled)
            fSignalled = true;
        WriteLog(QStringLiteral("Setting timer %1 failed: %2").arg(fName, ErrorText(error)));
        return false;
    }

    void LogWakeRefused(int error)
    {
        if (fWakeRefusalLogged)
            return;
        fWakeRefusalLogged = true;
        WriteLog(QStringLiteral("Timer %1 cannot wake the computer (%2); it is set without resume")
                     .arg(fName, ErrorText(error)));
    }

    const QString fName;
    TTimerFd fClock;
    TTimerFd fWake;
    // Set where the wake timers come from the helper; the wake timer's descriptor is then
    // replaced on every setting, and the waiting thread hears of it here.
    QString fWakeHelper;
    TDescriptor fWakeChanged;
    bool fWakeFromHelper = false; ///< the wake timer is one the helper set, not the placeholder
    // Manual reset: set by the waiting thread when the timer expires, cleared by the next
    // setting on the main thread.
    std::atomic<bool> fSignalled{false};
    bool fWakeRefusalLogged = false;
};

} // namespace

std::unique_ptr<WaitableTimer> CreateWaitableTimer(const QString& name, const QString& wakeHelper)
{
    auto timer = std::make_unique<TWaitableTimerLinux>(name, wakeHelper);
    if (!timer->Created()) {
        WriteLog(QStringLiteral("Creating timer %1 failed: %2")
                     .arg(name, ErrorText(timer->CreateError())));
        return nullptr;
    }
    return timer;
}

bool ProbeWakeTimers(const QString& wakeHelper)
{
    TTimerFd probe(CLOCK_REALTIME_ALARM);
    if (probe.Valid())
        return probe.SetRelative(milliseconds(100));
    if (!WakeRefused(probe.CreateError()) || wakeHelper.isEmpty())
        return false;
    // Closing the helper's timer at once cancels it.
    QString problem;
    const TDescriptor timer(
        RequestWakeTimer(wakeHelper, ceil<seconds>(system_clock::now()) + seconds(1), problem));
    if (timer.Get() < 0)
        WriteLog(QStringLiteral("The wake helper %1 does not work: %2").arg(wakeHelper, problem));
    return timer.Get() >= 0;
}
