// Preloaded into the program to make the system refuse every timer, as a process that has run
// out of file descriptors would see it.
#include <cerrno>
#include <sys/timerfd.h>

extern "C" int timerfd_create(int, int) noexcept
{
    errno = EMFILE;
    return -1;
}
