#pragma once

#include <QList>
#include <QString>

namespace qv {

// Finding a key of the catalogue by what the user types: its label under the layout ("F13",
// "Home", "変換"), or one of its other names in either language ("pgdn", "return", "音量",
// "かな"). The key selection screen and `qvtool keys search` both ask this.
//
//   KeySearch::search("pg dn", 0, 0).first()   {"PageDown", 214}
//   KeySearch::search("ａ", 2, 0).first()       {"a", 113}   (AZERTY: the key US QWERTY calls "q")
class KeySearch
{
public:
    struct Match
    {
        QString label; // the key's label under the layout, as a selection holds it
        int code;      // its code in the code space
        QString usLabel; // the key's identity (US QWERTY label, or the JIS label of a JIS-only key)
    };

    // The keys of the layout and code space that match `text`, best first; ties keep catalogue
    // order. Keys the layout lacks are never offered. Blank text gives nothing.
    static QList<Match> search(const QString &text, int layout, int codeSpace);

    // The comparable form of a text: compatibility-folded (full width, half-width kana), case
    // folded, katakana as hiragana, runs of white space as one space, trimmed.
    static QString fold(const QString &text);
};

} // namespace qv
