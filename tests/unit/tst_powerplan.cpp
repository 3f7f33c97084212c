/*
 * Checks two pure functions of the power plan with data-driven Qt tests. ParseCanSuspend turns the
 * login manager's text reply into a TSuspendAbility. WakeTimersAllowed combines that ability with
 * whether the wake clock was accepted. Each _data slot fills a table, and the matching slot
 * fetches the table's columns by name, so a new case is one more addRow.
 */
#include "app/PowerPlan.h"

#include <QTest>

// Registers TSuspendAbility as a metatype so addColumn and QFETCH can carry it in a test table.
Q_DECLARE_METATYPE(TSuspendAbility)

class TestPowerPlan : public QObject
{
    Q_OBJECT

private slots:
    void theLoginManagersAnswerIsRead_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<TSuspendAbility>("ability");

        // Only the exact lower-case words map to an ability. "Yes", an empty string and unknown
        // words are all expected to give Unknown.
        QTest::addRow("yes") << QStringLiteral("yes") << TSuspendAbility::Yes;
        QTest::addRow("challenge") << QStringLiteral("challenge") << TSuspendAbility::Challenge;
        QTest::addRow("no") << QStringLiteral("no") << TSuspendAbility::No;
        QTest::addRow("na") << QStringLiteral("na") << TSuspendAbility::NotApplicable;
        QTest::addRow("another letter case is no answer")
            << QStringLiteral("Yes") << TSuspendAbility::Unknown;
        QTest::addRow("an empty reply") << QString() << TSuspendAbility::Unknown;
        QTest::addRow("a word the login manager does not use")
            << QStringLiteral("maybe") << TSuspendAbility::Unknown;
    }

    void theLoginManagersAnswerIsRead()
    {
        QFETCH(QString, reply);
        QFETCH(TSuspendAbility, ability);
        QCOMPARE(ParseCanSuspend(reply), ability);
    }

    void wakingIsOfferedWhenTheComputerCanSleepAndBeWoken_data()
    {
        QTest::addColumn<bool>("wakeClockAccepted");
        QTest::addColumn<TSuspendAbility>("canSuspend");
        QTest::addColumn<bool>("allowed");

        // Waking is expected only when the wake clock was accepted and sleeping is not ruled out.
        // Yes, Challenge and Unknown give true; No and NotApplicable give false. A refused wake
        // clock gives false with any ability.
        QTest::addRow("the computer can sleep") << true << TSuspendAbility::Yes << true;
        QTest::addRow("sleeping needs the user's password")
            << true << TSuspendAbility::Challenge << true;
        QTest::addRow("policy forbids sleeping") << true << TSuspendAbility::No << false;
        QTest::addRow("the computer cannot sleep")
            << true << TSuspendAbility::NotApplicable << false;
        QTest::addRow("nothing known about sleeping") << true << TSuspendAbility::Unknown << true;
        QTest::addRow("the wake clock was refused although it can sleep")
            << false << TSuspendAbility::Yes << false;
        QTest::addRow("the wake clock was refused and nothing is known")
            << false << TSuspendAbility::Unknown << false;
    }

    void wakingIsOfferedWhenTheComputerCanSleepAndBeWoken()
    {
        QFETCH(bool, wakeClockAccepted);
        QFETCH(TSuspendAbility, canSuspend);
        QFETCH(bool, allowed);
        QCOMPARE(WakeTimersAllowed(wakeClockAccepted, canSuspend), allowed);
    }
};

QTEST_GUILESS_MAIN(TestPowerPlan)
#include "tst_powerplan.moc"
