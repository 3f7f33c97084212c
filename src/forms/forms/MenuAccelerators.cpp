#include "forms/MenuAccelerators.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

/// @return the position of the access key a caption marks, or -1
qsizetype MarkedKey(const QString& text)
{
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text.at(at) != u'&')
            continue;
        if (text.at(at + 1) != u'&')
            return at + 1;
        ++at;
    }
    return -1;
}

/// @return the caption with an access key before the first character the test accepts, else
/// the caption as it was
template <class TAccept>
QString MarkFirst(const QString& text, QSet<QChar>& used, TAccept accept)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar key = text.at(at).toLower();
        if (!key.isLetterOrNumber() || used.contains(key) || !accept(at))
            continue;
        used.insert(key);
        return text.left(at) + u'&' + text.mid(at);
    }
    return text;
}

void AssignWithin(const QList<QAction*>& actions)
{
    QSet<QChar> used;
    for (const QAction* action : actions) {
        const qsizetype key = MarkedKey(action->text());
        if (key >= 0)
            used.insert(action->text().at(key).toLower());
    }
    for (QAction* action : actions) {
        const QString text = action->text();
        if (action->isSeparator() || text.isEmpty() || MarkedKey(text) >= 0)
            continue;
        // "&" alone would be read as a mark: it is written twice first.
        const QString plain = QString(text).replace(u'&', QStringLiteral("&&"));
        QString marked = MarkFirst(plain, used, [&plain](qsizetype at) { return at == 0 || plain.at(at - 1) == u' '; });
        if (marked == plain)
            marked = MarkFirst(plain, used, [](qsizetype) { return true; });
        if (marked != plain)
            action->setText(marked);
    }
    for (const QAction* action : actions) {
        if (QMenu* submenu = action->menu())
            AssignWithin(submenu->actions());
    }
}

} // namespace

void AssignMenuAccelerators(QMenuBar* bar, const QList<QMenu*>& menus)
{
    if (bar)
        AssignWithin(bar->actions());
    for (QMenu* menu : menus)
        AssignWithin(menu->actions());
}
