#include "TestSupport.h"

#include <QFile>
#include <QTest>

using namespace std::chrono;

void TSettableClock::SetLocal(LocalSeconds local)
{
    fNow = LocalToUtc(local);
}

LocalSeconds LocalAt(int year, unsigned month, unsigned day, int hour, int minute, int second)
{
    return local_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
           hours(hour) + minutes(minute) + seconds(second);
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        QFAIL(qPrintable(QStringLiteral("cannot write ") + fileName));
}
