// The main window's alarm list with 1,000 alarms: a full repaint of a window of items while
// scrolling through the list, and one hover move from an item to the next, which redraws only
// the two items it touches. Runs offscreen; run by hand:
//   build/bench/bench_listpaint
#include "FakePlatform.h"
#include "alarms/AlarmLine.h"
#include "alarms/AlarmSchedule.h"
#include "app/AlarmListStorage.h"
#include "app/AppFrame.h"
#include "app/AppIniClass.h"
#include "ui/Main.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace std::chrono;

namespace {

constexpr int AlarmCount = 1000;

// Every kind of item the list draws: the five repeat kinds, labels of several lengths, some
// alarms off and some skipped.
QStringList VariedAlarmLines(LocalSeconds now)
{
    const TRepeatKind kinds[] = {rkOneTime, rkDaily, rkWeekly, rkMonthly, rkYearly};
    QStringList lines;
    for (int i = 0; i < AlarmCount; ++i) {
        TAlarmRecord alarm;
        alarm.RepeatKind = kinds[i % 5];
        alarm.Date = alarm.RepeatKind == rkWeekly ? LocalSeconds{} : floor<days>(now) + days(i % 400);
        alarm.Time = hours(i % 24) + minutes(i * 7 % 60);
        alarm.Days = {i % 2 == 0, true, false, true, i % 3 == 0, true, false};
        alarm.Enabled = i % 4 != 0;
        alarm.Label = QStringLiteral("Alarm %1 %2").arg(i).arg(QString(i % 50, u'x'));
        alarm.Sound = QStringLiteral("Bells");
        if (i % 9 == 0)
            alarm.SkipDateTime = now + days(1);
        lines << EncodeAlarmLine(alarm);
    }
    return lines;
}

struct TListWindow
{
    QTemporaryDir Dir;
    TFakePlatform Platform;
    std::unique_ptr<TAppFrame> Frame;
    std::unique_ptr<TMainForm> Form;

    TListWindow()
    {
        Platform.Clock.SetLocal(LocalSeconds(floor<seconds>(system_clock::now().time_since_epoch())));
        {
            TAppIni ini;
            ini.SetFileName(Dir.filePath(QStringLiteral("Data.ini")));
            ini.WriteBool(QStringLiteral("FirstStarted"), true);
            SaveAlarmList(&ini, VariedAlarmLines(Platform.Clock.Now()));
        }
        Frame = std::make_unique<TAppFrame>();
        Frame->Initialize(Dir.path());
        Form = std::make_unique<TMainForm>(*Frame, Platform.Platform);
        Form->StartUp();
        Form->resize(634, 541);
        Form->show();
        QApplication::processEvents();
    }

    QListView* List() const { return Form->lbAlarmView; }
};

TListWindow& Window()
{
    static TListWindow window;
    return window;
}

void BM_FullRepaint(benchmark::State& state)
{
    QListView* list = Window().List();
    QScrollBar* bar = list->verticalScrollBar();
    int position = 0;
    for (auto _ : state) {
        position = (position + list->viewport()->height()) % (bar->maximum() + 1);
        bar->setValue(position);
        list->viewport()->repaint();
    }
    state.counters["items_visible"] =
        double(list->viewport()->height()) / list->visualRect(list->model()->index(0, 0)).height();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_HoverMove(benchmark::State& state)
{
    QListView* list = Window().List();
    list->verticalScrollBar()->setValue(0);
    list->viewport()->repaint();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    bool onFirst = false;
    for (auto _ : state) {
        onFirst = !onFirst;
        const QPointF at = QPointF((onFirst ? first : second).center());
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        // The move only marks the two items; the paint comes with the update request.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(dawnbell);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Window().Form.reset();
    return 0;
}
