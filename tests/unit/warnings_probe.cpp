// A test linked like every other, whose functions warn in the ways a test can; the test of
// the warning rule runs them one by one.
#include <QRegularExpression>
#include <QTest>

class WarningsProbe : public QObject
{
    Q_OBJECT

private slots:
    void warns() { qWarning("something went wrong"); }
    void warnsAsTheTestExpects()
    {
        QTest::ignoreMessage(QtWarningMsg, "something went wrong");
        qWarning("something went wrong");
    }
    void warnsOnEveryRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
    }
    void warnsOnEveryRow()
    {
        qWarning("row %d went wrong", QTest::currentDataTag()[0] == 'f' ? 1 : 2);
    }
    void saysWhatTheOffscreenPlatformSays() { qWarning("This plugin does not support raise()"); }
    void debugs() { qDebug("only a note"); }
};

QTEST_GUILESS_MAIN(WarningsProbe)
#include "warnings_probe.moc"
