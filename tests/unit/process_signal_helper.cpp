// Stops, from a process group of its own, a process of the kind named by its argument that is
// not running. Should a signal reach the group instead, it ends this process before it prints
// "survived".
#include "PortableProgram.h"
#include "ProcessSignal.h"
#include "SoundRecording.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || setpgid(0, 0) != 0)
        return 2;
    const QByteArray kind = argv[1];
    bool sent = false;
    if (kind == "program-never-started") {
        TPortableProgram program;
        sent = program.Signal(SIGTERM, 100);
    } else if (kind == "recording-never-started") {
        QTemporaryDir dir;
        TMonitorRecording recording(dir.filePath(QStringLiteral("never.wav")));
        recording.Stop();
    } else if (kind == "process-failed-to-start") {
        QProcess process;
        process.start(QStringLiteral("/nonexistent/program"));
        process.waitForStarted();
        sent = SignalProcess(process, SIGTERM);
    } else if (kind == "process-ended") {
        QProcess process;
        process.start(QStringLiteral("true"));
        process.waitForFinished();
        sent = SignalProcess(process, SIGTERM);
    } else {
        return 2;
    }
    std::puts(sent ? "signalled" : "survived");
    return 0;
}
