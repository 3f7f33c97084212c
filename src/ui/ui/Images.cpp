/*
 * Builds the program's icons from SVG drawings in the compiled resource, where each stem comes in
 * some of the design sizes 10 to 64 as ":/images/<stem>-<size>.svg". ResourceDrawings lists the
 * sizes that exist, and SizedSvgIcon wraps them in an icon engine. For each requested side, the
 * engine picks a drawing with ChooseDesignSize, renders it at that side and keeps the result in
 * QPixmapCache. Lookup tables map command indexes and check box states to stems. Disabled pixmaps
 * come from the style when a widget application exists, and from a grey fade otherwise.
 */
#include "ui/Images.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <array>

// The resource lives in a static library: nothing else pulls its registration into a program
// that only asks for images, so the first lookup registers it (a second registration is a no-op).
static void InitImageResources()
{
    // A function-local static is initialised only once, so the registration runs on the first call
    // alone.
    static const bool registered = [] {
        Q_INIT_RESOURCE(dawnbell);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// Every drawing comes in the design sizes it needs; small icons are drawn again on a 24-pixel
// grid where their straight edges would otherwise fall between pixels at 24.
constexpr std::array DesignSizes{10, 16, 24, 32, 48, 64};

// Pairs an image index constant with the stem of its drawing files.
struct TCommandImageEntry
{
    int Index;
    const char* Stem;
};

// The order here does not matter: CommandImageIndexes sorts the indexes, and an index that is not
// listed gets an empty stem and a null icon.
constexpr std::array CommandImages{
    TCommandImageEntry{ciAdd, "add"},
    TCommandImageEntry{ciEdit, "edit"},
    TCommandImageEntry{ciDelete, "delete"},
    TCommandImageEntry{ciSaveToFile, "save"},
    TCommandImageEntry{ciHelp, "help"},
    TCommandImageEntry{ciClone, "clone"},
    TCommandImageEntry{ciHomePage, "home"},
    TCommandImageEntry{ciExit, "exit"},
    TCommandImageEntry{ciOpen, "mainicon"},
    TCommandImageEntry{ciLoadFromFile, "load"},
    TCommandImageEntry{ciDonate, "donate"},
    TCommandImageEntry{ciSiblingProduct, "sibling"},
    TCommandImageEntry{ciCancelSnooze, "cancelsnooze"},
    TCommandImageEntry{ciOnlineAlarmClock, "online"},
    TCommandImageEntry{ciPlay, "play"},
    TCommandImageEntry{ciStop, "stop"},
    TCommandImageEntry{ciBrowse, "browse"},
    TCommandImageEntry{ciTimePicker, "timepicker"},
    TCommandImageEntry{ciCalendar, "calendar"},
    TCommandImageEntry{ciMoreInfo, "info"},
    TCommandImageEntry{ciNightMode, "nightmode"},
    TCommandImageEntry{ciRate, "rate"},
};

// Indexed by 1 for on plus 2 for hot, so index 3 is the hot on-state.
constexpr std::array CheckStems{"check-off", "check-on", "check-off-hot", "check-on-hot"};

QImage RenderDrawing(const QString& fileName, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(fileName);
    // A drawing that cannot be read yields a fully transparent image, not a null one.
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is stretched to the whole requested size, whatever its design size.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// A disabled command must read as unavailable in both themes; the style knows how its own
// disabled images look, and without a widget application a faded grey stands in.
QPixmap DisabledPixmap(const QPixmap& normal)
{
    // A program with only a core application has no style, so it takes the fallback below.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        return app->style()->generatedIconPixmap(QIcon::Disabled, normal, &option);
    }
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel becomes its grey at half opacity. For example, opaque pure red gives grey
            // (255×11)/32 = 87 with alpha 127.
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(image);
}

QRgb DisabledBackground()
{
    // Returns 0 without a widget application; the value only serves as part of the cache key for
    // disabled pixmaps.
    return qobject_cast<QApplication*>(QCoreApplication::instance())
               ? QApplication::palette().color(QPalette::Disabled, QPalette::Window).rgba()
               : 0;
}

class TSizedSvgIconEngine : public QIconEngine
{
public:
    explicit TSizedSvgIconEngine(QList<TImageDrawing> drawings) : fDrawings(std::move(drawings))
    {
        // Sorting ascending makes availableSizes list the sizes from small to large and makes
        // front() the smallest drawing.
        std::sort(fDrawings.begin(), fDrawings.end(),
                  [](const TImageDrawing& a, const TImageDrawing& b) {
                      return a.DesignSize < b.DesignSize;
                  });
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (fDrawings.isEmpty() || size.isEmpty())
            return {};
        // Images are square; a wider or taller request is answered with the largest square
        // that fits, which QIcon centres.
        const int side = std::min(size.width(), size.height());
        const QString& fileName = DrawingFor(side).FileName;
        // Only the disabled look depends on more than the drawing: the style greys it against
        // the palette's window colour, which a theme switch changes.
        const bool disabled = mode == QIcon::Disabled;
        // The key holds the file and the side, plus, for disabled pixmaps, the disabled window
        // colour in hex. A theme switch therefore leads to new keys instead of stale greys. Every
        // mode other than disabled shares one pixmap.
        const QString key =
            QStringLiteral("dawnbell-image:%1:%2:%3")
                .arg(fileName)
                .arg(side)
                .arg(disabled ? QString::number(DisabledBackground(), 16) : QString());
        QPixmap result;
        if (QPixmapCache::find(key, &result))
            return result;
        // The drawing is rendered at the requested side, so a design size is scaled when it does
        // not match exactly.
        result = QPixmap::fromImage(RenderDrawing(fileName, QSize(side, side)));
        if (disabled)
            result = DisabledPixmap(result);
        QPixmapCache::insert(key, result);
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The request is in device pixels, so at a ratio of 2 a 16×16 rect gets a 32-pixel pixmap.
        // It is then centred: a 20×16 rect at ratio 1 draws the 16-pixel square 2 pixels in from
        // the left.
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        const QSizeF shown = QSizeF(image.size()) / ratio;
        const QPointF topLeft(rect.x() + (rect.width() - shown.width()) / 2,
                              rect.y() + (rect.height() - shown.height()) / 2);
        painter->drawPixmap(topLeft, image);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const TImageDrawing& drawing : fDrawings)
            sizes.append(QSize(drawing.DesignSize, drawing.DesignSize));
        return sizes;
    }

    // The copy is sorted again in its constructor, which leaves an already sorted list unchanged.
    QIconEngine* clone() const override { return new TSizedSvgIconEngine(fDrawings); }
    QString key() const override { return QStringLiteral("dawnbell-sized-svg"); }
    bool isNull() override { return fDrawings.isEmpty(); }

private:
    const TImageDrawing& DrawingFor(int side) const
    {
        QList<int> designSizes;
        for (const TImageDrawing& drawing : fDrawings)
            designSizes.append(drawing.DesignSize);
        const int chosen = ChooseDesignSize(designSizes, side);
        for (const TImageDrawing& drawing : fDrawings)
            if (drawing.DesignSize == chosen)
                return drawing;
        // Reached only when the chooser finds no matching size, which happens when no design size
        // is positive.
        return fDrawings.front();
    }

    QList<TImageDrawing> fDrawings;
};

} // namespace

int ChooseDesignSize(const QList<int>& designSizes, int size)
{
    // The order of preference is an exact match, then the design that the size is exactly twice
    // of, then the smallest larger design, then the largest smaller one. With 10, 16, 24, 32, 48
    // and 64: 20 takes 10, 12 takes 16, 40 takes 48, and 100 takes 64. Sizes of zero or less in
    // the list are skipped.
    int exact = 0, doubled = 0, above = 0, below = 0;
    for (int design : designSizes) {
        if (design <= 0)
            continue;
        if (design == size)
            exact = design;
        else if (size % design == 0 && size / design <= 2)
            doubled = std::max(doubled, design);
        if (design > size && (above == 0 || design < above))
            above = design;
        if (design < size)
            below = std::max(below, design);
    }
    for (int choice : {exact, doubled, above, below})
        if (choice != 0)
            return choice;
    return 0;
}

QIcon SizedSvgIcon(QList<TImageDrawing> drawings)
{
    // An empty list gives a null QIcon, so callers can test isNull.
    if (drawings.isEmpty())
        return {};
    return QIcon(new TSizedSvgIconEngine(std::move(drawings)));
}

QList<TImageDrawing> ResourceDrawings(const QString& stem)
{
    // The resource must be registered before QFile::exists can see its files.
    InitImageResources();
    QList<TImageDrawing> drawings;
    if (stem.isEmpty())
        return drawings;
    // Only the sizes that have a file are listed, in ascending order.
    for (int design : DesignSizes) {
        const QString fileName = QStringLiteral(":/images/%1-%2.svg").arg(stem).arg(design);
        if (QFile::exists(fileName))
            drawings.append({design, fileName});
    }
    return drawings;
}

QString CommandImageStem(int index)
{
    // A linear search; an unknown index returns an empty stem, which leads to no drawings.
    for (const TCommandImageEntry& entry : CommandImages)
        if (entry.Index == index)
            return QString::fromLatin1(entry.Stem);
    return {};
}

QList<int> CommandImageIndexes()
{
    QList<int> indexes;
    for (const TCommandImageEntry& entry : CommandImages)
        indexes.append(entry.Index);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

QIcon CommandImage(int index)
{
    return SizedSvgIcon(ResourceDrawings(CommandImageStem(index)));
}

QString CheckImageStem(int index)
{
    // Any index outside 0 to 3 gives an empty stem and so a null icon.
    if (index < 0 || index >= int(CheckStems.size()))
        return {};
    return QString::fromLatin1(CheckStems[std::size_t(index)]);
}

QIcon CheckImage(int index)
{
    return SizedSvgIcon(ResourceDrawings(CheckImageStem(index)));
}

QIcon CheckImage(bool enabled, bool hot)
{
    // For example, disabled and hot gives index 2, the hot off-state drawing.
    return CheckImage((enabled ? 1 : 0) + (hot ? 2 : 0));
}

QIcon PlayImage(int index)
{
    // Only the open-alarm index has a drawing; any other index gives a null icon.
    return index == PlayImageOpenAlarm ? SizedSvgIcon(ResourceDrawings(QStringLiteral("openalarm")))
                                       : QIcon();
}

QIcon ProgramIcon(const QString& name)
{
    // Only these two names give an icon; any other name gives a null one.
    if (name == QLatin1String("MAINICON"))
        return SizedSvgIcon(ResourceDrawings(QStringLiteral("mainicon")));
    if (name == QLatin1String("ZTRAYSTOP"))
        return SizedSvgIcon(ResourceDrawings(QStringLiteral("traystop")));
    return {};
}
