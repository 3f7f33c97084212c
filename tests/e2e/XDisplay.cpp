/*
 * Drives the live X display through command-line tools. Every query goes through RunTool, which
 * turns a failed or timed-out run into a null string. Callers then see no windows or an empty
 * rectangle instead of an error. VisibleWindows and TrayIconRect parse tool output, and ClickAt
 * sends synthetic mouse input.
 */
#include "XDisplay.h"

#include <QProcess>
#include <QRegularExpression>

// Only a crash or a 10 s timeout gives a null string; a non-zero exit code still returns whatever
// was printed.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Each candidate costs one getwindowname run. The pattern is an unanchored regular expression
// unless it anchors itself, for example with a trailing $.
QStringList VisibleWindows(qint64 pid, const QString& titlePattern)
{
    // xdotool's own name matching also looks at the class, so the titles are matched here.
    const QStringList candidates =
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(pid)})
            .split(u'\n', Qt::SkipEmptyParts);
    const QRegularExpression title(titlePattern);
    QStringList windows;
    for (const QString& window : candidates) {
        const QString name = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).trimmed();
        if (title.match(name).hasMatch())
            windows.append(window);
    }
    return windows;
}

QRect TrayIconRect(const QString& className)
{
    // The tray host docks each icon as a window below its "panel"; the icon's own window
    // carries the program's class.
    const QStringList tree = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                                 .split(u'\n');
    // Matches "WxH+x+y  +absX+absY" at a line's end; the rectangle takes the absolute position
    // (captures 3 and 4) and the size.
    const QRegularExpression geometry(QStringLiteral("(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)\\s*$"));
    bool inPanel = false;
    int panelIndent = 0;
    // Lines after the panel line are inside it until a window line that is indented no deeper than
    // the panel. Only the first class match inside is returned. For example, "24x24+0+0  +1000+5"
    // gives QRect(1000, 5, 24, 24).
    for (const QString& line : tree) {
        const int indent = int(line.size() - line.trimmed().size());
        if (line.contains(QStringLiteral("\"panel\": (\"panel\" \"trayer\")"))) {
            inPanel = true;
            panelIndent = indent;
            continue;
        }
        if (inPanel && indent <= panelIndent && line.contains(QStringLiteral("0x")))
            inPanel = false;
        if (!inPanel || !line.contains(QStringLiteral("(\"%1\"").arg(className)))
            continue;
        const QRegularExpressionMatch match = geometry.match(line);
        if (match.hasMatch())
            return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                         match.captured(2).toInt());
    }
    return QRect();
}

// One xdotool call both moves the pointer and clicks, so nothing can move the pointer between the
// two.
void ClickAt(const QPoint& point, int button)
{
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                        QString::number(point.y()), QStringLiteral("click"),
                                        QString::number(button)});
}
