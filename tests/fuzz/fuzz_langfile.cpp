// Any bytes as a language file in the Langs folder: the list of languages takes it only with a
// name and an identifier, the table holds each id once with the file's text, and the texts made
// from it (counts with their words, colons, day names) come out whole in every language's rules.
#include "FuzzSupport.h"
#include "lang/VelLanguages.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <array>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = InputBytes(data, size);
    const QString fileName = ScratchFolder() + QStringLiteral("/ru.txt");
    {
        QFile file(fileName);
        Check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    if (const std::optional<TVelLangHeader> header = ScanLanguageFile(bytes))
        Check(header->LangId > 0 && header->LangId <= 0xFFFF && !header->DisplayName.isEmpty());

    // As the table loads a language, without looking for the file in the folder.
    const std::optional<QByteArray> read = ReadLanguageFileBytes(fileName);
    Check(read.has_value() && *read == bytes);
    const QList<TVelLangItem> items = ParseLanguageFile(*read);
    TVelLang lang;
    lang.AddItems(items);
    Check(lang.Items() == items);
    QSet<int> ids;
    for (const TVelLangItem& item : lang.Items()) {
        Check(!ids.contains(item.Id));
        ids.insert(item.Id);
        Check(!item.Text.contains(QStringLiteral("##")));
        Check(lang.Translate(item.Id, QString()) == item.Text);
    }

    // The file's words under the rules of each kind of language.
    for (const char* code : {"ru", "pl", "fr", "jp", "ko", "de"}) {
        lang.Code = QString::fromLatin1(code);
        lang.EastAsian = lang.IsLanguage("jp");
        lang.CacheCommonTexts();
        for (const qint64 n : {0LL, 1LL, 2LL, 5LL, 12LL, 21LL, 22LL, 112LL, -3LL}) {
            for (const auto& [one, many] : {std::pair(lang.MinuteWord, lang.MinutesWord),
                                            std::pair(lang.DayWord, lang.DaysWord)})
                Check(QuantityText(n, one, many, lang).startsWith(QString::number(n)));
        }
        const QString label = QStringLiteral("Label");
        Check(StripColon(label + ColonSuffix(lang), lang) == label);
        MinAbbrev(lang);
        OverdueWord(lang);
        for (const int id : {187, 188}) {
            std::array<QString, 7> names = {QStringLiteral("Su"), QStringLiteral("Mo"),
                                            QStringLiteral("Tu"), QStringLiteral("We"),
                                            QStringLiteral("Th"), QStringLiteral("Fr"),
                                            QStringLiteral("Sa")};
            LoadDayNames(id, names, lang);
            for (const QString& name : names)
                Check(!name.isEmpty());
        }
        FillPlaceholders(lang.DeleteAlarmQuestion, {QStringLiteral("%2"), QStringLiteral("%1")});
    }
    return 0;
}
