/*
 * Checks the one-line text form of an alarm record. EncodeAlarmLine writes a TAlarmRecord as fixed
 * columns followed by tagged label, sound and skip fields, and DecodeAlarmLine and the ReadLine*
 * helpers read that text back against a settable clock. Every test function starts from the clock
 * set in init, so each fallback to today or now reads 2026-03-10 14:15:16. Data-driven cases pair
 * either a written record with the record expected back, or a hand-made line with the single field
 * it should yield. NormalizeAlarmList is checked for converting the older fixed-width layout, for
 * judging the layout from the whole list, and for dropping skips that have already passed.
 */
#include "TestSupport.h"
#include "alarms/AlarmLine.h"

#include <QTest>

using namespace std::chrono;

// Registers TAlarmRecord with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TAlarmRecord)

namespace {

// Builds the record that WorkLine encodes: a weekly, enabled 07:30 alarm on Monday to Friday with
// volume 80, the label "Work", the sound "Flute" and no date.
TAlarmRecord WorkAlarm()
{
    TAlarmRecord alarm;
    alarm.Time = hours(7) + minutes(30);
    alarm.Enabled = true;
    alarm.RepeatKind = rkWeekly;
    alarm.Snooze = true;
    alarm.Wakeup = false;
    alarm.MonitorOn = true;
    alarm.VolumeOn = true;
    alarm.Volume = 80;
    alarm.ShowMessage = true;
    alarm.SoundLoop = true;
    // Index 0 is Sunday, so this is Monday to Friday; in the line it appears as "0111110" in
    // columns 18 to 24.
    alarm.Days = {false, true, true, true, true, true, false};
    alarm.Label = QStringLiteral("Work");
    alarm.Sound = QStringLiteral("Flute");
    return alarm;
}

// Columns, 1-based, as the field cases below use them: date 1–8, all zeros for no date; time 9–14
// as hhmmss ("073000"); days 18–24; volume 28–30, left-justified ("80 "); kind in 32 ('2',
// weekly). The other single-digit columns carry flags, and the tagged label and sound follow.
const QString WorkLine = QStringLiteral(
    "00000000073000110011111011180 12<AlarmLabel>Work</AlarmLabel><AlarmSound>Flute</AlarmSound>");

/// A line of the older layout: minutes, the flag block from position 5, a 300-character label
/// from position 27 and the sound after it.
QString LegacyLine(const QString& minutesText, const QString& flags, const QString& label,
                   const QString& sound)
{
    // Four blanks close the block so the label starts in column 27 (4 + 18 + 4 = 26 units before
    // it). The label is padded to exactly 300 units, so the sound begins right after it. Flags of
    // any length other than 18 move every later column.
    return minutesText + flags + QStringLiteral("    ") + label.leftJustified(300, u' ') + sound;
}

} // namespace

class TestAlarmLine : public QObject
{
    Q_OBJECT

    TSettableClock fClock;

private slots:
    // Runs before each test function, so fallbacks to today read "20260310" and fallbacks to now
    // read "141516".
    void init() { fClock.SetLocal(LocalAt(2026, 3, 10, 14, 15, 16)); }

    void encodesTheDocumentedExample()
    {
        // Checks both directions: encoding gives exactly the documented text, and decoding that
        // text gives back an equal record.
        QCOMPARE(EncodeAlarmLine(WorkAlarm()), WorkLine);
        QCOMPARE(DecodeAlarmLine(WorkLine, fClock), WorkAlarm());
    }

    // Each row pairs the record written with the record expected back. The two differ only where
    // encoding normalizes a value.
    void roundTrip_data()
    {
        QTest::addColumn<TAlarmRecord>("written");
        QTest::addColumn<TAlarmRecord>("read");

        TAlarmRecord full = WorkAlarm();
        full.Date = LocalAt(2024, 2, 29);
        full.RepeatKind = rkYearly;
        full.Wakeup = true;
        // Text beyond ASCII must survive the line unchanged, in the label and in a sound path with
        // a blank.
        full.Label = QStringLiteral("Geburtstag ä € 日本");
        full.Sound = QStringLiteral("/home/me/Music/a b.mp3");
        full.SkipDateTime = LocalAt(2026, 4, 1, 6, 5, 4);
        QTest::addRow("every field survives, non-ASCII text and a skip included") << full << full;

        TAlarmRecord allOff;
        allOff.Enabled = allOff.Snooze = allOff.Wakeup = allOff.MonitorOn = false;
        allOff.VolumeOn = allOff.ShowMessage = allOff.SoundLoop = false;
        allOff.Volume = 0;
        // The latest time of day, 23:59:59, must still fit the six time columns.
        allOff.Time = hours(23) + minutes(59) + seconds(59);
        QTest::addRow("every flag off and volume 0") << allOff << allOff;

        TAlarmRecord padded = WorkAlarm();
        padded.Label = QStringLiteral("  Work \t");
        padded.Sound = QStringLiteral(" Flute ");
        // Leading and trailing blanks, the tab included, are dropped on writing, so the expected
        // record is plain WorkAlarm().
        QTest::addRow("label and sound come back trimmed") << padded << WorkAlarm();

        TAlarmRecord noisyDate = WorkAlarm();
        noisyDate.Date = LocalAt(2026, 5, 1, 13, 0, 0);
        TAlarmRecord dateOnly = WorkAlarm();
        dateOnly.Date = LocalAt(2026, 5, 1);
        // Only the date part is written, so 13:00 on 1 May comes back as midnight of that day.
        QTest::addRow("the date loses its time of day") << noisyDate << dateOnly;

        TAlarmRecord bigKind = WorkAlarm();
        bigKind.RepeatKind = TRepeatKind(12);
        TAlarmRecord yearly = WorkAlarm();
        yearly.RepeatKind = rkYearly;
        QTest::addRow("a kind above 4 comes back as yearly") << bigKind << yearly;

        TAlarmRecord loud = WorkAlarm();
        loud.Volume = 1000;
        TAlarmRecord full100 = WorkAlarm();
        full100.Volume = 100;
        // Volume leaves the round trip within 0..100: 1000 is written as 100, and -7 comes back as
        // 0.
        QTest::addRow("a volume of 1000 is written 100") << loud << full100;

        TAlarmRecord negative = WorkAlarm();
        negative.Volume = -7;
        TAlarmRecord zero = WorkAlarm();
        zero.Volume = 0;
        QTest::addRow("a negative volume comes back as 0") << negative << zero;

        TAlarmRecord twoLines = WorkAlarm();
        twoLines.Label = QStringLiteral("Wake up\r\nnow");
        // A CRLF label comes back unchanged because the encoder escapes the break inside the line.
        QTest::addRow("a label with a line break") << twoLines << twoLines;

        TAlarmRecord lfOnly = WorkAlarm();
        lfOnly.Label = QStringLiteral("Wake up\nnow\rplease");
        TAlarmRecord crlf = WorkAlarm();
        crlf.Label = QStringLiteral("Wake up\r\nnow\r\nplease");
        // A lone LF and a lone CR are written with the same escape as CRLF, so each comes back as
        // CRLF.
        QTest::addRow("lone LF and CR line breaks are kept as line breaks") << lfOnly << crlf;
    }
    void roundTrip()
    {
        QFETCH(TAlarmRecord, written);
        QFETCH(TAlarmRecord, read);
        const QString line = EncodeAlarmLine(written);
        // Whatever the label holds, the encoded line must stay a single text line.
        QVERIFY(!line.contains(u'\n') && !line.contains(u'\r'));
        QCOMPARE(DecodeAlarmLine(line, fClock), read);
    }

    void labelLineBreaksAreEscaped()
    {
        TAlarmRecord alarm = WorkAlarm();
        alarm.Label = QStringLiteral("Wake up\r\nnow");
        // The CRLF becomes "||" between the label tags.
        QVERIFY(EncodeAlarmLine(alarm).contains(
            QStringLiteral("<AlarmLabel>Wake up||now</AlarmLabel>")));
        // The escape cannot be reversed: a label that already holds "||" comes back with a CRLF in
        // its place.
        alarm.Label = QStringLiteral("a||b");
        QCOMPARE(ReadLineLabel(EncodeAlarmLine(alarm)), QStringLiteral("a\r\nb"));
    }

    void aLineOfOnlyADateReadsEveryFallback()
    {
        // Eight date digits alone leave every other column missing. So the time reads the clock's
        // 14:15:16, the volume reads 100, and everything else must equal a default TAlarmRecord.
        const TAlarmRecord alarm = DecodeAlarmLine(QStringLiteral("20240229"), fClock);
        TAlarmRecord expected;
        expected.Date = LocalAt(2024, 2, 29);
        expected.Time = hours(14) + minutes(15) + seconds(16);
        expected.Volume = 100;
        QCOMPARE(alarm, expected);
    }

    void fieldFallbacks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QString base = QStringLiteral("00000000073000110011111011180 12");
        // Copies the base line with a label added, then overwrites text.size() units starting at
        // the 1-based column. For example, withAt(28, "abc") replaces volume columns 28–30.
        auto withAt = [&](int position, const QString& text) {
            QString line = base + QStringLiteral("<AlarmLabel>x</AlarmLabel>");
            line.replace(position - 1, text.size(), text);
            return line;
        };
        // 2023 has no 29 February, so the date falls back to the clock's day.
        QTest::addRow("a date that does not exist reads as today")
            << withAt(1, QStringLiteral("20230229")) << "date"
            << QVariant(QStringLiteral("20260310"));
        // The base line's date columns are all zeros, and they read as no date rather than as
        // today.
        QTest::addRow("zero date digits read as none")
            << base << "date" << QVariant(QStringLiteral("none"));
        QTest::addRow("letters in the date read as today")
            << withAt(1, QStringLiteral("2024ab01")) << "date"
            << QVariant(QStringLiteral("20260310"));
        // An hour of 24 is out of range, so the whole time falls back to the clock's current time
        // instead of keeping the readable minutes.
        QTest::addRow("an hour of 24 reads as the current time")
            << withAt(9, QStringLiteral("240000")) << "time" << QVariant(QStringLiteral("141516"));
        QTest::addRow("blanks in the time read as the current time")
            << withAt(9, QStringLiteral(" 73000")) << "time" << QVariant(QStringLiteral("141516"));
        QTest::addRow("volume abc reads 100")
            << withAt(28, QStringLiteral("abc")) << "volume" << QVariant(100);
        // "-5 " parses but lies below 0, so it is clamped to 0; in the same way "150" is clamped
        // to 100.
        QTest::addRow("volume -5 reads 0")
            << withAt(28, QStringLiteral("-5 ")) << "volume" << QVariant(0);
        QTest::addRow("volume 150 reads 100")
            << withAt(28, QStringLiteral("150")) << "volume" << QVariant(100);
        // Trailing blanks in the left-justified volume columns are ignored.
        QTest::addRow("volume 5 padded reads 5")
            << withAt(28, QStringLiteral("5  ")) << "volume" << QVariant(5);
        QTest::addRow("kind 7 reads yearly")
            << withAt(32, QStringLiteral("7")) << "kind" << QVariant(4);
        QTest::addRow("kind x reads one-time")
            << withAt(32, QStringLiteral("x")) << "kind" << QVariant(0);
        // A blank kind is inferred from the days: weekly when any day is set.
        QTest::addRow("kind blank with days reads weekly")
            << withAt(32, QStringLiteral(" ")) << "kind" << QVariant(2);
        // Clears days 18–24, then blanks index 31, which is column 32, the kind.
        QTest::addRow("kind blank without days reads one-time")
            << withAt(18, QStringLiteral("0000000")).replace(31, 1, u' ') << "kind" << QVariant(0);
        // base.left(31) ends before column 32, so the line has no kind at all.
        QTest::addRow("a missing kind reads one-time") << base.left(31) << "kind" << QVariant(0);
        // Sixteen units hold only the date, the time and two flags. All nine flags checked must
        // read true: seven from the decoded record and two from ReadLineEnabled and
        // ReadLineShowMessage.
        QTest::addRow("a short line reads every flag true") << base.left(16) << "flags"
                                                            << QVariant(QStringLiteral("11"
                                                                                       "1111111"));
        // base.left(20) holds only three of the seven day columns. An incomplete days field reads
        // as no day at all, not as the three days present.
        QTest::addRow("a short days text reads no day")
            << base.left(20) << "days" << QVariant(QStringLiteral("0000000"));
        // Only '0' means off, so 'x' and the blank both count as set days.
        QTest::addRow("any day character but 0 counts")
            << withAt(18, QStringLiteral("x0 0000")) << "days"
            << QVariant(QStringLiteral("1010000"));
        // A label is taken only from between an opening tag and a later closing tag; any other
        // arrangement gives an empty string.
        QTest::addRow("a label without its closing tag is empty")
            << base + QStringLiteral("<AlarmLabel>x") << "label" << QVariant(QString());
        QTest::addRow("a closing tag before the opening one gives an empty label")
            << base + QStringLiteral("</AlarmLabel><AlarmLabel>x") << "label"
            << QVariant(QString());
        // Trimming happens only when writing, so the blanks around "x" are kept.
        QTest::addRow("a label is not trimmed on reading")
            << base + QStringLiteral("<AlarmLabel> x </AlarmLabel>") << "label"
            << QVariant(QStringLiteral(" x "));
        QTest::addRow("a sound without its closing tag is empty")
            << base + QStringLiteral("<AlarmLabel>x</AlarmLabel><AlarmSound>Flute") << "sound"
            << QVariant(QString());
        QTest::addRow("tags are case-sensitive")
            << base + QStringLiteral("<alarmlabel>x</alarmlabel>") << "label"
            << QVariant(QString());
        // A skip that cannot be parsed at all reads as no skip, shown here as "none".
        QTest::addRow("an unreadable skip reads none")
            << base + QStringLiteral("<AlarmSkipDateTime>garbage</AlarmSkipDateTime>") << "skip"
            << QVariant(QStringLiteral("none"));
        // The first eight digits still parse as a date, and the unreadable time part reads as
        // midnight.
        QTest::addRow("a skip with an unreadable time keeps its date")
            << base + QStringLiteral("<AlarmSkipDateTime>20260311xx</AlarmSkipDateTime>") << "skip"
            << QVariant(QStringLiteral("20260311000000"));
        // An empty string has no columns, so both date and time come from the clock.
        QTest::addRow("an empty line reads today and now")
            << QString() << "datetime" << QVariant(QStringLiteral("20260310141516"));
    }
    void fieldFallbacks()
    {
        QFETCH(QString, line);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const TAlarmRecord alarm = DecodeAlarmLine(line, fClock);
        // Maps the empty moment to "none" so that a missing date and a wrong date show up as
        // different texts.
        auto dateText = [](LocalSeconds moment) {
            return moment == LocalSeconds{} ? QStringLiteral("none") : FormatDateText(moment);
        };
        // Dispatches on the row's field name. For volume, kind and flags, both the single-field
        // reader and the full decode are compared, so the two cannot drift apart.
        if (field == u"date") {
            QCOMPARE(dateText(ReadLineDate(line, fClock)), expected.toString());
        } else if (field == u"time") {
            QCOMPARE(FormatTimeText(ReadLineTime(line, fClock)), expected.toString());
        } else if (field == u"volume") {
            QCOMPARE(ReadLineVolume(line), expected.toInt());
            QCOMPARE(alarm.Volume, expected.toInt());
        } else if (field == u"kind") {
            QCOMPARE(int(ReadLineRepeatKind(line)), expected.toInt());
            QCOMPARE(int(alarm.RepeatKind), expected.toInt());
        } else if (field == u"flags") {
            // The order of the flags here must match the nine characters of the row's expected
            // text.
            const QString flags =
                QString::number(alarm.Enabled) + QString::number(alarm.Snooze) +
                QString::number(alarm.Wakeup) + QString::number(alarm.MonitorOn) +
                QString::number(alarm.SoundLoop) + QString::number(alarm.VolumeOn) +
                QString::number(alarm.ShowMessage) + QString::number(ReadLineEnabled(line)) +
                QString::number(ReadLineShowMessage(line));
            QCOMPARE(flags, expected.toString());
        } else if (field == u"days") {
            QString days;
            for (const bool day : ReadLineDays(line))
                days += day ? u'1' : u'0';
            QCOMPARE(days, expected.toString());
        } else if (field == u"label") {
            QCOMPARE(ReadLineLabel(line), expected.toString());
        } else if (field == u"sound") {
            QCOMPARE(ReadLineSound(line), expected.toString());
        } else if (field == u"skip") {
            const LocalSeconds skip = ReadLineSkipDateTime(line, fClock);
            QCOMPARE(skip == LocalSeconds{} ? QStringLiteral("none") : FormatDateTimeText(skip),
                     expected.toString());
        } else if (field == u"datetime") {
            // Date plus time of day gives a single moment to compare with the clock's.
            QCOMPARE(FormatDateTimeText(alarm.Date + alarm.Time), expected.toString());
        } else {
            QFAIL("unknown field");
        }
    }

    void aLabelHoldingTheClosingTagIsCutThere()
    {
        TAlarmRecord alarm = WorkAlarm();
        alarm.Label = QStringLiteral("see </AlarmLabel> here");
        // Reading stops at the first closing tag. The encoder does not escape the tag, so the
        // label comes back cut to "see ".
        QCOMPARE(ReadLineLabel(EncodeAlarmLine(alarm)), QStringLiteral("see "));
    }

    void textHelpers()
    {
        // Years below 1000 are zero-padded to four digits.
        QCOMPARE(FormatDateText(LocalAt(987, 1, 2)), QStringLiteral("09870102"));
        QCOMPARE(FormatTimeText(hours(7) + minutes(5) + seconds(9)), QStringLiteral("070509"));
        QCOMPARE(FormatDateTimeText(LocalAt(2026, 12, 31, 23, 59, 58)),
                 QStringLiteral("20261231235958"));
        // With the Empty fallback, an invalid date (month 13) reads as the empty moment; with Now,
        // it reads as the clock's day at midnight.
        QCOMPARE(ParseDateText(u"20261231", TParseFallback::Empty, fClock), LocalAt(2026, 12, 31));
        QCOMPARE(ParseDateText(u"20261331", TParseFallback::Empty, fClock), LocalSeconds{});
        QCOMPARE(ParseDateText(u"20261331", TParseFallback::Now, fClock), LocalAt(2026, 3, 10));
        // Second 60 is rejected, and the Empty fallback gives zero seconds.
        QCOMPARE(ParseTimeText(u"235960", TParseFallback::Empty, fClock), seconds(0));
        QCOMPARE(ParseDateTimeText(u"20261231235958", TParseFallback::Empty, fClock),
                 LocalAt(2026, 12, 31, 23, 59, 58));
    }

    // Each row pairs a line in the older layout with the record it should decode to after
    // NormalizeAlarmList has converted it. Fields the row does not set keep TAlarmRecord's
    // defaults.
    void legacyLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<TAlarmRecord>("expected");

        TAlarmRecord weekly;
        weekly.Time = hours(7) + minutes(30);
        weekly.Wakeup = false;
        weekly.Days = {false, true, true, true, true, true, false};
        weekly.Volume = 80;
        weekly.RepeatKind = rkWeekly;
        weekly.Label = QStringLiteral("Work\r\nearly");
        weekly.Sound = QStringLiteral("Classic");
        // " 450" is 450 minutes, 7 h 30 min. The kind column is blank and days are set, so the
        // kind is weekly. The label loses its leading blanks and its "||" becomes CRLF, and
        // "Alarm1 " is renamed to "Classic".
        QTest::addRow("minutes 450 read 07:30, the sound upgraded, a blank kind from the days")
            << LegacyLine(QStringLiteral(" 450"), QStringLiteral("110011111011180 1 "),
                          QStringLiteral("  Work||early"), QStringLiteral("Alarm1 "))
            << weekly;

        TAlarmRecord late;
        late.Time = hours(23) + minutes(39);
        late.RepeatKind = rkDaily;
        late.Days = {true, true, true, true, true, true, true};
        late.Volume = 100;
        late.Label = QStringLiteral("Late");
        late.Sound = QStringLiteral("MySound");
        late.SkipDateTime = LocalAt(2026, 3, 11, 7, 0);
        // Volume "abc" reads 100. The sound text stops where the skip tag begins, and the skip is
        // read from that tag.
        QTest::addRow("minutes 9999 read 23:39; the sound ends at the skip tag")
            << LegacyLine(
                   QStringLiteral("9999"), QStringLiteral("1111111111111abc11"),
                   QStringLiteral("Late"),
                   QStringLiteral("MySound<AlarmSkipDateTime>20260311070000</AlarmSkipDateTime>"))
            << late;

        TAlarmRecord fallback;
        fallback.Time = hours(8);
        fallback.Days = {true, true, true, true, true, true, true};
        fallback.Volume = 100;
        fallback.Label = QStringLiteral("Odd");
        fallback.Sound = QStringLiteral("Phone1");
        // "ab12" is not a number, so the time falls back to 08:00 rather than to the clock. A
        // blank volume reads 100, and "Phone1" is not in the rename table, so it stays.
        QTest::addRow("unreadable minutes read 08:00; a sound that is no old name stays")
            << LegacyLine(QStringLiteral("ab12"), QStringLiteral("1111111111111   10"),
                          QStringLiteral("Odd"), QStringLiteral("Phone1"))
            << fallback;

        TAlarmRecord negative = fallback;
        negative.Label = QStringLiteral("Neg");
        negative.Sound = QStringLiteral("PhoneCall");
        // "-100" is handled like unreadable minutes and gives 08:00, while "Phone" is an old name
        // and becomes "PhoneCall".
        QTest::addRow("negative minutes read as unreadable")
            << LegacyLine(QStringLiteral("-100"), QStringLiteral("1111111111111   10"),
                          QStringLiteral("Neg"), QStringLiteral("Phone"))
            << negative;

        // The fixed columns count UTF-16 units: a character outside the basic plane may stand
        // across a column's edge, and its halves could never be written to a UTF-8 file.
        const QString bell = QString::fromUtf16(u"\U0001F514");
        const QString flags = QStringLiteral("1111111111111   10");
        TAlarmRecord cutAtStart = fallback;
        cutAtStart.Time = hours(7);
        cutAtStart.Label = QStringLiteral("\uFFFDBell");
        // Three blanks and the bell's high half end the prefix, so column 27 opens with the lone
        // low half, which reads as U+FFFD.
        QTest::addRow("a character cut by the label's first column")
            << QStringLiteral("0420") + flags + QStringLiteral("   ") + bell.front() +
                   (bell.back() + QStringLiteral("Bell")).leftJustified(300, u' ') +
                   QStringLiteral("Phone1")
            << cutAtStart;
        TAlarmRecord cutAtEnd = cutAtStart;
        cutAtEnd.Label = QString(299, u'x') + QChar(QChar::ReplacementCharacter);
        cutAtEnd.Sound = QStringLiteral("\uFFFDPhone1");
        // 299 x's plus the bell's high half fill the 300 label columns. The label therefore ends
        // in U+FFFD, and the sound starts with the low half, which also reads as U+FFFD.
        QTest::addRow("a character cut by the label's last column")
            << QStringLiteral("0420") + flags + QStringLiteral("    ") + QString(299, u'x') + bell +
                   QStringLiteral("Phone1")
            << cutAtEnd;
    }
    void legacyLines()
    {
        QFETCH(QString, line);
        QFETCH(TAlarmRecord, expected);
        QStringList lines{line};
        // A list of older lines only is converted, and the true return reports that; the converted
        // line carries the tagged label.
        QVERIFY(NormalizeAlarmList(lines, fClock));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.front().contains(QStringLiteral("<AlarmLabel>")));
        QCOMPARE(DecodeAlarmLine(lines.front(), fClock), expected);
    }

    void everyOldSoundNameIsUpgraded()
    {
        // Runs every pair of the rename table through a full conversion. The return value is
        // ignored because only the resulting sound matters here.
        for (const TSoundNameUpgrade& upgrade : SoundNameUpgrades) {
            QStringList lines{LegacyLine(QStringLiteral("0420"),
                                         QStringLiteral("1111111111111   10"), QStringLiteral("x"),
                                         QString::fromUtf16(upgrade.OldName))};
            NormalizeAlarmList(lines, fClock);
            QCOMPARE(ReadLineSound(lines.front()), QString::fromUtf16(upgrade.NewName));
        }
    }

    void aCurrentFirstLineKeepsTheListInTheCurrentLayout()
    {
        const QString legacy =
            LegacyLine(QStringLiteral(" 450"), QStringLiteral("110011111011180 2"),
                       QStringLiteral("Old"), QStringLiteral("Alarm1"));
        // A current line first makes the list current: the call returns false and leaves the older
        // second line exactly as it was.
        QStringList lines{WorkLine, legacy};
        QVERIFY(!NormalizeAlarmList(lines, fClock));
        QCOMPARE(lines, (QStringList{WorkLine, legacy}));
    }

    // Whichever line a saved list happens to start with, the same list gets the same answer.
    void theWholeListDecidesItsLayout_data()
    {
        const QString legacy =
            LegacyLine(QStringLiteral(" 450"), QStringLiteral("110011111011180 1 "),
                       QStringLiteral("Old"), QStringLiteral("Alarm1"));
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("upgraded");
        // Blank lines and lines that are not alarms do not count. One current line anywhere keeps
        // the list unchanged, and only older lines among blanks cause a conversion.
        QTest::addRow("a blank first line leaves a current list alone")
            << QStringList{QString(), WorkLine} << false;
        QTest::addRow("a first line that is no alarm leaves a current list alone")
            << QStringList{QStringLiteral("notes: buy milk"), WorkLine} << false;
        QTest::addRow("an old first line leaves a list with current lines alone")
            << QStringList{legacy, WorkLine} << false;
        QTest::addRow("blank lines alone are no old list")
            << QStringList{QString(), QStringLiteral("  ")} << false;
        QTest::addRow("an old list with a blank first line is upgraded")
            << QStringList{QString(), legacy} << true;
    }
    void theWholeListDecidesItsLayout()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, upgraded);
        QStringList normalized = lines;
        // When nothing is converted the list must be untouched; when it is converted, the older
        // line's label must be readable from the last line.
        QCOMPARE(NormalizeAlarmList(normalized, fClock), upgraded);
        if (!upgraded)
            QCOMPARE(normalized, lines);
        else
            QCOMPARE(ReadLineLabel(normalized.last()), QStringLiteral("Old"));
        // The list in its other order gets the same answer.
        QStringList reversed(lines.crbegin(), lines.crend());
        QCOMPARE(NormalizeAlarmList(reversed, fClock), upgraded);
    }

    void expiredSkipsAreRemoved()
    {
        TAlarmRecord past = WorkAlarm();
        past.SkipDateTime = LocalAt(2026, 3, 10, 14, 14, 16);
        TAlarmRecord now = WorkAlarm();
        now.SkipDateTime = LocalAt(2026, 3, 10, 14, 15, 16);
        TAlarmRecord future = WorkAlarm();
        future.SkipDateTime = LocalAt(2026, 3, 10, 14, 16, 16);
        // At 14:15:16, the skip one minute back and the skip at exactly now have both passed and
        // are dropped, leaving plain WorkLine. The skip one minute ahead stays.
        QStringList lines{EncodeAlarmLine(past), EncodeAlarmLine(now), EncodeAlarmLine(future)};
        // Returns false even though two lines changed: the result reports a layout conversion, not
        // whether any line was rewritten.
        QVERIFY(!NormalizeAlarmList(lines, fClock));
        QCOMPARE(lines, (QStringList{WorkLine, WorkLine, EncodeAlarmLine(future)}));
    }

    void anEmptyListStaysEmpty()
    {
        QStringList lines;
        // An empty list has nothing to convert and stays empty.
        QVERIFY(!NormalizeAlarmList(lines, fClock));
        QVERIFY(lines.isEmpty());
    }
};

// Runs the tests with a core application and no GUI. The moc include supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestAlarmLine)
#include "tst_alarmline.moc"
