#include "keys/KeySearch.h"

#include "keys/KeyAliases.h"
#include "keys/KeyCatalog.h"

#include <QRegularExpression>

#include <algorithm>

namespace qv {
namespace {

// How well a name matches, best first. A label beats an alias at each step, so "enter" finds
// "Enter" before any key merely called "enter" by an alias.
enum Score {
    None = 0,
    AliasContains = 10,
    LabelContains = 20,
    AliasWordPrefix = 30,
    AliasPrefix = 40,
    LabelPrefix = 50,
    AliasEqual = 60,
    LabelEqual = 70,
    LabelExact = 71, // same case too: "M" before "m" under AZERTY when "M" was typed
};

// Spaces and joiners dropped: "page down", "page-down" and "PageDown" compare alike.
QString compact(const QString &folded)
{
    QString out;
    out.reserve(folded.size());
    for (QChar c : folded) {
        if (c != u' ' && c != u'-' && c != u'_')
            out.append(c);
    }
    // A key named by joiners alone ("-", "_") keeps its name.
    return out.isEmpty() ? folded : out;
}

struct Query
{
    QString folded;
    QString compacted;
};

Score compare(const Query &q, const QString &name, bool isLabel)
{
    const QString folded = KeySearch::fold(name);
    if (folded.isEmpty())
        return None;
    const QString compacted = compact(folded);
    if (folded == q.folded || compacted == q.compacted)
        return isLabel ? LabelEqual : AliasEqual;
    if (folded.startsWith(q.folded) || compacted.startsWith(q.compacted))
        return isLabel ? LabelPrefix : AliasPrefix;
    if (!isLabel) {
        const QStringList words = folded.split(QRegularExpression(QStringLiteral("[ /]")), Qt::SkipEmptyParts);
        for (const QString &word : words) {
            if (word.startsWith(q.folded))
                return AliasWordPrefix;
        }
    }
    // Inside a name only from two characters on: "a" alone would find half the catalogue.
    if (q.compacted.size() >= 2 && compacted.contains(q.compacted))
        return isLabel ? LabelContains : AliasContains;
    return None;
}

} // namespace

QString KeySearch::fold(const QString &text)
{
    QString out = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar &c : out) {
        // Katakana ァ..ヶ to hiragana ぁ..ゖ: "カナ" and "かな" are one name.
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    }
    return out.simplified();
}

QList<KeySearch::Match> KeySearch::search(const QString &text, int layout, int codeSpace)
{
    const Query query{fold(text), compact(fold(text))};
    if (query.folded.isEmpty())
        return {};
    const QList<int> &codes = KeyCatalog::codes(codeSpace);
    const QStringList &labels = KeyCatalog::labels(layout, codeSpace);
    const QStringList &us = KeyCatalog::usLabels(codeSpace);
    const QStringList &jis = KeyCatalog::labels(1, codeSpace);
    if (labels.isEmpty())
        return {};

    struct Scored
    {
        int score;
        qsizetype index;
    };
    QList<Scored> found;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString &label = labels.at(i);
        if (label.isEmpty())
            continue;
        const QString identity = us.at(i).isEmpty() ? jis.at(i) : us.at(i);
        int best = label == text.trimmed() ? LabelExact : compare(query, label, true);
        for (const QString &alias : keyAliases(identity))
            best = std::max<int>(best, compare(query, alias, false));
        if (best > None)
            found.append({best, i});
    }
    std::stable_sort(found.begin(), found.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });

    QList<Match> out;
    out.reserve(found.size());
    for (const Scored &s : std::as_const(found)) {
        const QString identity = us.at(s.index).isEmpty() ? jis.at(s.index) : us.at(s.index);
        out.append({labels.at(s.index), codes.at(s.index), identity});
    }
    return out;
}

} // namespace qv
