// Hands the program that starts it a timer that wakes the computer from sleep, so that the
// program itself needs no privileges. It is installed with the one capability this takes,
// CAP_WAKE_ALARM. Only a holder of that capability may create or set a CLOCK_REALTIME_ALARM
// timer, including through a descriptor received from elsewhere; reading and polling it and
// closing it (which cancels it) need nothing. So the helper sets the timer itself and passes the
// descriptor on, armed.
//
//   dawnbell-wake SECONDS
//
// SECONDS is the due time in whole seconds since the epoch (UTC). Standard output must be a
// connected Unix stream socket whose other end belongs to the user who started the helper: the
// descriptor goes there and nowhere else. The helper reads nothing else (no files, no
// environment) and exits at once; all anyone can get from it is a wake-up of the computer at a
// time between 2000 and 9999, which is what it is for.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr long long Earliest = 946684800;  // 2000-01-01
constexpr long long Latest = 253402300799; // 9999-12-31 23:59:59
constexpr int UsageError = 2;
constexpr int Refused = 3;

int Fail(int status, const char* what, int error = 0)
{
    if (error != 0)
        std::fprintf(stderr, "dawnbell-wake: %s: %s\n", what, std::strerror(error));
    else
        std::fprintf(stderr, "dawnbell-wake: %s\n", what);
    return status;
}

// Digits only, no sign, no blanks, at most twelve of them.
bool ParseSeconds(const char* text, long long& value)
{
    value = 0;
    std::size_t length = 0;
    for (; text[length] != '\0'; ++length) {
        if (length == 12 || text[length] < '0' || text[length] > '9')
            return false;
        value = value * 10 + (text[length] - '0');
    }
    return length > 0;
}

int IntOption(int fd, int level, int name, int& value)
{
    socklen_t size = sizeof value;
    return getsockopt(fd, level, name, &value, &size);
}

} // namespace

int main(int argc, char** argv)
{
    long long due = 0;
    if (argc != 2 || !ParseSeconds(argv[1], due) || due < Earliest || due > Latest)
        return Fail(UsageError, "usage: dawnbell-wake SECONDS (a due time in UTC, 2000 to 9999)");

    constexpr int Out = STDOUT_FILENO;
    struct stat out
    {
    };
    int domain = 0;
    int type = 0;
    if (fstat(Out, &out) != 0 || !S_ISSOCK(out.st_mode) ||
        IntOption(Out, SOL_SOCKET, SO_DOMAIN, domain) != 0 || domain != AF_UNIX ||
        IntOption(Out, SOL_SOCKET, SO_TYPE, type) != 0 || type != SOCK_STREAM)
        return Fail(UsageError, "standard output is not a Unix stream socket");
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (getsockopt(Out, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0)
        return Fail(UsageError, "standard output has no peer", errno);
    if (peer.uid != getuid())
        return Fail(UsageError, "the socket's other end belongs to another user");

    const int timer = timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0)
        return Fail(Refused, "cannot create a wake timer", errno);
    itimerspec at{};
    at.it_value.tv_sec = time_t(due);
    if (timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr) != 0)
        return Fail(Refused, "cannot set the wake timer", errno);

    char byte = 'W';
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof timer)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof timer);
    std::memcpy(CMSG_DATA(rights), &timer, sizeof timer);
    ssize_t sent = 0;
    do
        sent = sendmsg(Out, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != 1)
        return Fail(UsageError, "cannot hand over the wake timer", errno);
    return 0;
}
