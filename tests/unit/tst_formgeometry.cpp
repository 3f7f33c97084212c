/*
 * Checks the form-geometry helpers with fixed rectangles. KeepRectOnScreen moves a form back
 * inside a work area and keeps its size. FitRectToWorkArea shrinks a form to the work area.
 * CenterRectOnWorkArea centres a form, and ScaleValueBy rounds a scaled value.
 */
#include "support/VelLibForms.h"

#include <QTest>

class TestFormGeometry : public QObject
{
    Q_OBJECT

private slots:
    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("form");
        QTest::addColumn<QRect>("work");
        QTest::addColumn<QPoint>("placed");
        const QRect work(0, 0, 1920, 1040);
        QTest::addRow("inside stays") << QRect(100, 100, 400, 300) << work << QPoint(100, 100);
        // The right edge 1800+400=2200 passes 1920, so x becomes 1920-400=1520.
        QTest::addRow("beyond the right edge moves left") << QRect(1800, 10, 400, 300) << work << QPoint(1520, 10);
        // 900+300 passes 1040, so y becomes 1040-300=740.
        QTest::addRow("below the bottom moves up") << QRect(10, 900, 400, 300) << work << QPoint(10, 740);
        QTest::addRow("left of the work area moves right") << QRect(-50, -20, 400, 300) << work << QPoint(0, 0);
        // When the form cannot fit, the left edge wins: x is the work area's 0.
        QTest::addRow("wider than the work area aligns left") << QRect(300, 0, 2000, 300) << work << QPoint(0, 0);
        // The bottom of this work area is still 1040, so y is 740 and x is 1520, as in the rows
        // above.
        QTest::addRow("a vanished second monitor pulls back")
            << QRect(2500, 1200, 400, 300) << QRect(0, 30, 1920, 1010) << QPoint(1520, 740);
        QTest::addRow("a work area that does not start at 0")
            << QRect(0, 0, 400, 300) << QRect(1920, 40, 1280, 984) << QPoint(1920, 40);
    }
    void keepOnScreen()
    {
        QFETCH(QRect, form);
        QFETCH(QRect, work);
        QFETCH(QPoint, placed);
        const QRect result = KeepRectOnScreen(form, work);
        QCOMPARE(result.topLeft(), placed);
        QCOMPARE(result.size(), form.size());
    }

    void fitAndCenter()
    {
        const QRect work(0, 0, 1920, 1040);
        // Only the size is clamped; the top-left corner stays at (10, 10).
        QCOMPARE(FitRectToWorkArea(QRect(10, 10, 2000, 1100), work), QRect(10, 10, 1920, 1040));
        QCOMPARE(FitRectToWorkArea(QRect(10, 10, 200, 100), work), QRect(10, 10, 200, 100));
        // (1920-400)/2=760 and (1040-301)/2=369.5, which comes out as 369.
        QCOMPARE(CenterRectOnWorkArea(QRect(0, 0, 400, 301), work).topLeft(), QPoint(760, 369));
        // Larger than the work area: above and left of its corner by half the excess.
        QCOMPARE(CenterRectOnWorkArea(QRect(0, 0, 2000, 1101), work).topLeft(), QPoint(-40, -30));
    }

    void scaleValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("scaled");
        QTest::addRow("96 dpi leaves the value") << 7 << 1.0 << 7;
        QTest::addRow("144 dpi") << 20 << 1.5 << 30;
        QTest::addRow("a half rounds to even, down") << 5 << 1.5 << 8;   // 7.5
        QTest::addRow("a half rounds to even, up") << 3 << 1.5 << 4;     // 4.5
        // 10×1.25=12.5 rounds to the even 12.
        QTest::addRow("120 dpi") << 10 << 1.25 << 12;                    // 12.5
    }
    void scaleValue()
    {
        QFETCH(int, value);
        QFETCH(double, factor);
        QFETCH(int, scaled);
        QCOMPARE(ScaleValueBy(value, factor), scaled);
    }
};

QTEST_GUILESS_MAIN(TestFormGeometry)
#include "tst_formgeometry.moc"
