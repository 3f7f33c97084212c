/*
 * Checks the image lookups by rendering each icon to pixels and measuring or comparing the result.
 * EveryImage lists each named icon with the sizes it is shown at, and the data slots turn every
 * icon and size into its own test row. Render takes an icon's pixmap, and RenderFile draws an SVG
 * resource straight to the same size and format, so QImage equality can compare them exactly.
 * Coverage, StandsOut and LargestChroma reduce a rendered image to one number that a test bounds.
 * initTestCase must run first, because the ":/" paths that RenderFile and the directory walk read
 * exist only after the lookup has registered them.
 */
#include "ui/Images.h"

#include <QApplication>
#include <QDirIterator>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QtTest>
#include <cmath>

namespace {

struct TNamedIcon
{
    QString Name;
    QIcon Icon;
    // Square pixel sizes; each one becomes a separate data row in the drawing test.
    QList<int> Sizes;
};

// Every image the windows ask for, at the sizes they ask for it: check images in four list
// sizes, command images in the three tool bar and menu sizes plus the largest alert size,
// the open-alarm image in the floating clock's four sizes, the program icons in title-bar,
// tray and task-switcher sizes.
QList<TNamedIcon> EveryImage()
{
    QList<TNamedIcon> images;
    // Indexes 0 to 3 are the four check states; theFourCheckImagesDifferAtEverySize and the stem
    // set use the same range.
    for (int index = 0; index < 4; ++index)
        images.append({QStringLiteral("check image %1 (%2)").arg(index).arg(CheckImageStem(index)),
                       CheckImage(index),
                       {16, 24, 32, 48}});
    // Only the indexes CommandImageIndexes returns are listed; the drawing test requires each of
    // them to give a non-null icon, and index 3 is expected to give a null one.
    for (int index : CommandImageIndexes())
        images.append(
            {QStringLiteral("command image %1 (%2)").arg(index).arg(CommandImageStem(index)),
             CommandImage(index),
             {16, 24, 32, 48}});
    images.append(
        {QStringLiteral("open-alarm image"), PlayImage(PlayImageOpenAlarm), {10, 16, 24, 32}});
    // These two names are also the resource-root aliases loaded through Qt's SVG engine in
    // theLongStandingIconNamesStillLoad.
    for (const char* name : {"MAINICON", "ZTRAYSTOP"})
        images.append({QString::fromLatin1(name),
                       ProgramIcon(QString::fromLatin1(name)),
                       {16, 22, 24, 32, 48, 64}});
    return images;
}

QImage Render(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    // QIcon::pixmap may return a smaller pixmap than asked, so callers check the size; the
    // conversion gives the same non-premultiplied format as RenderFile.
    return icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage RenderFile(const QString& fileName, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so without this fill the pixels the drawing leaves
    // uncovered would break exact comparisons.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(fileName);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The target rectangle stretches the drawing over the whole image whatever its design size, so
    // add-16.svg drawn at 32 is the reference for a doubled 16-pixel design.
    renderer.render(&painter, QRectF(0, 0, size, size));
    // The painter has to release the image before it is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

/// @return the share of pixels that are at least half opaque
double Coverage(const QImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) >= 128;
    // For a 24-pixel image of 576 pixels, the 0.2 bound needs at least 116 pixels with alpha 128
    // or more.
    return double(covered) / (image.width() * image.height());
}

/// @return the share of pixels that, laid over the background, stand out from it clearly
double StandsOut(const QImage& image, const QColor& background)
{
    QImage laid(image.size(), QImage::Format_ARGB32);
    laid.fill(background);
    QPainter painter(&laid);
    // drawImage uses SourceOver, so translucent edge pixels are counted by their colour blended
    // with the background.
    painter.drawImage(0, 0, image);
    painter.end();
    int distinct = 0;
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x) {
            const QRgb pixel = laid.pixel(x, y);
            const double distance =
                std::hypot(qRed(pixel) - background.red(), qGreen(pixel) - background.green(),
                           qBlue(pixel) - background.blue());
            // Distance is Euclidean in RGB: on white, grey (200,200,200) is about 95 away and
            // counts, while (220,220,220) is about 61 away and does not.
            distinct += distance >= 80;
        }
    return double(distinct) / (laid.width() * laid.height());
}

/// @return the largest difference between two colour channels of any visible pixel
int LargestChroma(const QImage& image)
{
    int largest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Nearly transparent pixels are skipped so that faint antialiased edges do not decide
            // the result.
            if (qAlpha(pixel) < 32)
                continue;
            const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Pure red (220,40,40) gives 180 and any grey gives 0.
            largest = std::max(largest, high - low);
        }
    return largest;
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every other slot, so the registration it triggers is in place for
    // all of them.
    void initTestCase()
    {
        // The lookup registers the resource by itself: nothing else here does.
        QVERIFY(!ResourceDrawings(QStringLiteral("mainicon")).isEmpty());
    }

    void chooseDesignSize_data()
    {
        QTest::addColumn<QList<int>>("designs");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chosen");
        // The rows show the rule expected of ChooseDesignSize: an exact design wins, then a design
        // that is exactly half the size, then the nearest larger design, and otherwise the largest
        // one.
        const QList<int> command{16, 24};
        QTest::addRow("16 pixels use the 16-pixel drawing") << command << 16 << 16;
        QTest::addRow("24 pixels use the 24-pixel drawing") << command << 24 << 24;
        QTest::addRow("32 pixels double the 16-pixel drawing") << command << 32 << 16;
        QTest::addRow("48 pixels double the 24-pixel drawing") << command << 48 << 24;
        QTest::addRow("20 pixels shrink the nearest larger drawing") << command << 20 << 24;
        QTest::addRow("12 pixels shrink the smallest drawing") << command << 12 << 16;
        // 64 is neither a design nor twice one, and no design is larger, so the largest (24) is
        // enlarged.
        QTest::addRow("64 pixels enlarge the largest drawing") << command << 64 << 24;
        const QList<int> play{10, 16, 24};
        QTest::addRow("10 pixels use the 10-pixel drawing") << play << 10 << 10;
        // Twice 10 beats the nearest larger design (24): doubling comes before shrinking.
        QTest::addRow("20 pixels double the 10-pixel drawing") << play << 20 << 10;
        const QList<int> program{16, 24, 32, 64};
        QTest::addRow("a tray of 22 pixels shrinks the 24-pixel drawing") << program << 22 << 24;
        // 64 is both a design and twice 32, and the exact design is chosen.
        QTest::addRow("64 pixels use the 64-pixel drawing") << program << 64 << 64;
        QTest::addRow("the order of the drawings does not matter")
            << QList<int>{24, 16} << 32 << 16;
        // An empty list gives 0, meaning no design.
        QTest::addRow("no drawing gives none") << QList<int>{} << 16 << 0;
    }
    void chooseDesignSize()
    {
        QFETCH(QList<int>, designs);
        QFETCH(int, size);
        QFETCH(int, chosen);
        QCOMPARE(ChooseDesignSize(designs, size), chosen);
    }

    void everyImageIsDrawnAndStandsOutOnEveryListBackground_data()
    {
        QTest::addColumn<QIcon>("icon");
        QTest::addColumn<int>("size");
        for (const TNamedIcon& image : EveryImage())
            for (int size : image.Sizes)
                QTest::addRow("%s at %d px", qPrintable(image.Name), size) << image.Icon << size;
    }
    void everyImageIsDrawnAndStandsOutOnEveryListBackground()
    {
        QFETCH(QIcon, icon);
        QFETCH(int, size);
        QVERIFY(!icon.isNull());
        const QImage image = Render(icon, size);
        // This catches an icon that can only supply a smaller pixmap than the one asked for.
        QCOMPARE(image.size(), QSize(size, size));
        // A drawing that failed to load renders as nothing; a stray one as a speck.
        QVERIFY2(Coverage(image) >= 0.2, qPrintable(QString::number(Coverage(image))));
        // The list's normal, selected and hot fills of the light and the dark theme, and the
        // dark menus: the image must read on each, not only on the one it was drawn on.
        for (const char* fill :
             {"#FFFFFF", "#CCE8FF", "#E5F3FF", "#191919", "#333333", "#4D4D4D", "#2B2B2B"}) {
            const double share = StandsOut(image, QColor(QLatin1String(fill)));
            // A tenth of the pixels must differ by 80 or more from each fill. Pixels left
            // transparent show the fill itself and never count.
            QVERIFY2(share >= 0.10, qPrintable(QStringLiteral("%1: only %2 of the pixels stand out")
                                                   .arg(QLatin1String(fill))
                                                   .arg(share)));
        }
    }

    void theFourCheckImagesDifferAtEverySize_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48})
            QTest::addRow("%d px", size) << size;
    }
    void theFourCheckImagesDifferAtEverySize()
    {
        QFETCH(int, size);
        QList<QImage> states;
        for (int index = 0; index < 4; ++index)
            states.append(Render(CheckImage(index), size));
        // All six pairs of the four states must differ at each size.
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                QVERIFY2(states[a] != states[b],
                         qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
        // The pair form and the index form name the same images.
        QCOMPARE(Render(CheckImage(false, false), size), states[0]);
        QCOMPARE(Render(CheckImage(true, false), size), states[1]);
        QCOMPARE(Render(CheckImage(false, true), size), states[2]);
        QCOMPARE(Render(CheckImage(true, true), size), states[3]);
    }

    void eachSizeIsDrawnFromTheDrawingMadeForIt_data()
    {
        QTest::addColumn<QIcon>("icon");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawing");
        // Each row names the one SVG that the icon at that size must match pixel for pixel, which
        // checks the design choice and the scaling together.
        QTest::addRow("add at 16 px") << CommandImage(ciAdd) << 16 << ":/images/add-16.svg";
        QTest::addRow("add at 24 px") << CommandImage(ciAdd) << 24 << ":/images/add-24.svg";
        // 32 is twice 16, so the 16-pixel drawing is stretched, as in the chooseDesignSize rows.
        QTest::addRow("add at 32 px doubles 16")
            << CommandImage(ciAdd) << 32 << ":/images/add-16.svg";
        // Check index 1 is drawn from the check-on designs.
        QTest::addRow("alarm on at 48 px doubles 24")
            << CheckImage(1) << 48 << ":/images/check-on-24.svg";
        QTest::addRow("open-alarm at 10 px")
            << PlayImage(PlayImageOpenAlarm) << 10 << ":/images/openalarm-10.svg";
        // The reference here is the resource-root alias file, not a file under ":/images".
        QTest::addRow("program icon at 64 px")
            << ProgramIcon(QStringLiteral("MAINICON")) << 64 << ":/MAINICON.svg";
        // The open command shares its drawing with the program icon.
        QTest::addRow("open shows the program icon")
            << CommandImage(ciOpen) << 24 << ":/images/mainicon-24.svg";
    }
    void eachSizeIsDrawnFromTheDrawingMadeForIt()
    {
        QFETCH(QIcon, icon);
        QFETCH(int, size);
        QFETCH(QString, drawing);
        QCOMPARE(Render(icon, size), RenderFile(drawing, size));
    }

    void aDoubleDensityScreenGetsTwiceThePixels()
    {
        // The devicePixelRatio overload asks for 16 logical pixels at ratio 2, which is 32 device
        // pixels.
        const QPixmap pixmap = CommandImage(ciSaveToFile).pixmap(QSize(16, 16), 2.0);
        QCOMPARE(pixmap.size(), QSize(32, 32));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // The ratio is reset to match the RenderFile reference, leaving only the pixels to
        // compare.
        image.setDevicePixelRatio(1.0);
        // The 32-pixel result must be the 16-pixel design drawn at 32, not a pixel-doubled
        // 16-pixel bitmap.
        QCOMPARE(image, RenderFile(QStringLiteral(":/images/save-16.svg"), 32));
    }

    void aDisabledCommandIsGrey()
    {
        const QIcon icon = CommandImage(ciDelete);
        // The normal image must be clearly coloured first, or the grey check below would prove
        // nothing.
        QVERIFY(LargestChroma(Render(icon, 16)) > 100);
        const QImage disabled = Render(icon, 16, QIcon::Disabled);
        // Greyed but not erased: the disabled image must still cover a fifth of the area.
        QVERIFY(Coverage(disabled) >= 0.2);
        QVERIFY2(LargestChroma(disabled) < 24,
                 qPrintable(QString::number(LargestChroma(disabled))));
    }

    void aDisabledCommandFollowsTheThemesPalette()
    {
        const QPalette original = QApplication::palette();
        const QIcon icon = CommandImage(ciEdit);
        // The disabled pixmap is taken under the current palette, then again under a palette with
        // a dark Window colour.
        const QImage before = Render(icon, 24, QIcon::Disabled);
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x19, 0x19, 0x19));
        QApplication::setPalette(dark);
        const QImage after = Render(icon, 24, QIcon::Disabled);
        QStyleOption option;
        option.palette = dark;
        // The expected image is the style's own disabled version of the normal 24-pixel pixmap,
        // made with the dark palette.
        const QImage expected = QApplication::style()
                                    ->generatedIconPixmap(QIcon::Disabled, icon.pixmap(24), &option)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        // The palette is restored before any check, because a failing QCOMPARE returns from the
        // slot and would leave the dark palette for the later tests.
        QApplication::setPalette(original);
        QVERIFY(after != before);
        QCOMPARE(after, expected);
        // Once the palette is restored, the disabled image goes back to the first one, so no dark
        // result outlives the palette change.
        QCOMPARE(Render(icon, 24, QIcon::Disabled), before);
    }

    void paintingFillsTheAskedRectangle()
    {
        QImage canvas(40, 40, QImage::Format_ARGB32);
        // The canvas starts transparent so that any pixel painted outside the rectangle would show
        // up.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        CommandImage(ciStop).paint(&painter, QRect(8, 8, 24, 24));
        painter.end();
        // The painted area must be the 24-pixel design at exactly that offset and size.
        QCOMPARE(canvas.copy(8, 8, 24, 24), RenderFile(QStringLiteral(":/images/stop-24.svg"), 24));
        // (4,4) lies outside the rectangle and must stay untouched.
        QCOMPARE(qAlpha(canvas.pixel(4, 4)), 0);
    }

    void indexesWithoutAnImageGiveNone_data()
    {
        QTest::addColumn<QIcon>("icon");
        // Index 3 falls inside the command range but has no image, and -1 and 36 lie outside the
        // indexes that give images.
        QTest::addRow("command image 3") << CommandImage(3);
        QTest::addRow("command image -1") << CommandImage(-1);
        QTest::addRow("command image 36") << CommandImage(36);
        QTest::addRow("check image 4") << CheckImage(4);
        QTest::addRow("check image -1") << CheckImage(-1);
        QTest::addRow("play image 0") << PlayImage(0);
        QTest::addRow("an unknown program icon") << ProgramIcon(QStringLiteral("ZTRAYGO"));
    }
    void indexesWithoutAnImageGiveNone()
    {
        QFETCH(QIcon, icon);
        QVERIFY(icon.isNull());
        // A null icon also gives a null pixmap, so callers can draw nothing.
        QVERIFY(icon.pixmap(16).isNull());
    }

    void theLongStandingIconNamesStillLoad_data()
    {
        QTest::addColumn<QString>("alias");
        // These aliases sit at the resource root, outside the ":/images" folder that the walk
        // below checks, and they do not follow its stem-size naming.
        QTest::addRow("window icon") << ":/MAINICON.svg";
        QTest::addRow("tray icon with nothing scheduled") << ":/ZTRAYSTOP.svg";
    }
    void theLongStandingIconNamesStillLoad()
    {
        QFETCH(QString, alias);
        // Loaded the way the tray has always loaded them: through Qt's own SVG icon engine.
        const QIcon icon(alias);
        QVERIFY(!icon.isNull());
        const QImage image = Render(icon, 24);
        QCOMPARE(image.size(), QSize(24, 24));
        QVERIFY(Coverage(image) >= 0.2);
    }

    void everyDrawingInTheResourcesIsValidAndUsed()
    {
        // Every stem the program can ask for; every drawing file must belong to one of them.
        QSet<QString> stems;
        for (int index = 0; index < 4; ++index)
            stems.insert(CheckImageStem(index));
        for (int index : CommandImageIndexes())
            stems.insert(CommandImageStem(index));
        stems.insert(QStringLiteral("openalarm"));
        stems.insert(QStringLiteral("mainicon"));
        stems.insert(QStringLiteral("traystop"));

        // The greedy first group takes everything up to the last hyphen: "check-on-24.svg" gives
        // the stem "check-on" and the design size 24.
        const QRegularExpression name(QStringLiteral("^(.+)-(\\d+)\\.svg$"));
        int drawings = 0;
        // The walk does not go into subfolders, and it matches the bare file name against the
        // pattern.
        QDirIterator files(QStringLiteral(":/images"));
        while (files.hasNext()) {
            const QString fileName = files.next();
            const auto match = name.match(files.fileName());
            QVERIFY2(match.hasMatch(), qPrintable(fileName));
            QVERIFY2(stems.contains(match.captured(1)),
                     qPrintable(fileName + " belongs to no image"));
            QSvgRenderer renderer(fileName);
            QVERIFY2(renderer.isValid(), qPrintable(fileName));
            const int design = match.captured(2).toInt();
            // The number in the name must be the drawing's own size: "add-16.svg" has to declare
            // 16 by 16.
            QCOMPARE(renderer.defaultSize(), QSize(design, design));
            ++drawings;
        }
        // Every image has at least its small drawing.
        QVERIFY(drawings >= stems.size());
        // Each stem must also be found by ResourceDrawings, not just appear somewhere among the
        // files.
        for (const QString& stem : stems)
            QVERIFY2(!ResourceDrawings(stem).isEmpty(), qPrintable(stem));
    }
};

QTEST_MAIN(TestImages)
#include "tst_images.moc"
