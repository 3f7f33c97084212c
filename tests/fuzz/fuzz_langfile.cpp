// Any bytes, read as a language file: the reader and the folder's list scan take what they can,
// the table answers every id it holds, and the text rules built on it keep their shape.
#include "lang/VelLanguages.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    Check(folder.isValid());
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    const QList<TVelLangItem> items = ParseLanguageFile(bytes);
    QSet<int> ids;
    for (const TVelLangItem& item : items) {
        // Four digits make the id; each id is in the table once.
        Check(item.Id >= 0 && item.Id <= 9999);
        Check(!ids.contains(item.Id));
        ids.insert(item.Id);
        // "##" stands for a line break; none is left in a text.
        Check(!item.Text.contains(QStringLiteral("##")));
    }
    const std::optional<TVelLangHeader> header = ScanLanguageFile(bytes);
    if (header) {
        Check(!header->DisplayName.isEmpty());
        Check(header->LangId > 0 && header->LangId <= 0xFFFF);
    }

    // The same bytes as the folder's only language file.
    const QString fileName = folder.filePath(QStringLiteral("xx.txt"));
    QFile file(fileName);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(bytes) == bytes.size());
    file.close();
    const QList<TVelLangListItem> list = LoadLanguageList(folder.path());
    Check(list.size() == (header ? 1 : 0));
    if (header) {
        Check(list.first().Code == u"xx");
        Check(list.first().LangId == header->LangId);
    }

    TVelLang lang;
    lang.LanguageList = list;
    if (header) {
        lang.SelectLanguage(folder.path(), header->LangId);
        Check(lang.Code == u"xx");
    } else {
        // Not offered in the menu, but its file still loads when asked for.
        lang.LoadLanguage(folder.path(), QStringLiteral("xx"));
        lang.CacheCommonTexts();
    }
    for (const TVelLangItem& item : items)
        Check(lang.Translate(item.Id, QString()) == item.Text);
    Check(lang.ListSeparator.count(u'"') == 0);
    for (const qint64 count : {0, 1, 2, 5, 11, 21, 22, 111}) {
        const QString text = QuantityText(count, lang.MinuteWord, lang.MinutesWord, lang);
        Check(text.startsWith(QString::number(count)));
    }
    std::array<QString, 7> days = {
        QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    LoadDayNames(187, days, lang);
    for (const QString& day : days)
        Check(!day.isEmpty());
    StripColon(lang.Translate(23, QStringLiteral("Label")), lang);
    FillPlaceholders(lang.Translate(166, QStringLiteral("%1 Home Page")), {QStringLiteral("x")});
    return 0;
}
