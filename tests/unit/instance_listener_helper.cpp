// Listens on the instance channel of the executable path it is given with only a few file
// descriptors to spare, and prints the number of every message that reaches it, so that a test
// can press the listener to the limit from outside.
#include "platform/InstanceChannelLinux.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString executable = QString::fromLocal8Bit(argv[1]);
    constexpr quint32 WarmUp = 1;
    bool warm = false;
    const auto channel = CreateInstanceChannel(executable);
    const bool listening = channel->Listen([&warm](const THandoffMessage& message) {
        if (message.Msg == WarmUp) {
            warm = true;
            return;
        }
        std::printf("message %u\n", message.Msg);
        std::fflush(stdout);
    });
    if (!listening)
        return 1;
    // One message goes the whole way before the limit is lowered: the undefined-behaviour
    // sanitizer checks each type the first time through a pipe, which it cannot open once no
    // descriptor is left, and would then take a sound call for a bad one.
    if (!CreateInstanceChannel(executable)->Send(THandoffMessage{WarmUp, 0, 0, 0, {}}, false))
        return 4;
    while (!warm)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Whatever this process holds now, plus the spare descriptors the test allows.
    const auto open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(open.size()) + rlim_t(QByteArray(argv[2]).toInt());
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 3;
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}
