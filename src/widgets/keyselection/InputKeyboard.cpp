/*
 * Builds the whole keyboard page in its constructor: eight rows of keys stacked in one column,
 * then the combination rows. Each key is named by its US label and passes from addKeys() or
 * directly to InputPage::addKB(), which translates it for the user's layout and leaves it out when
 * the layout has no label for it. The rows can therefore list more keys than a given layout shows.
 * Alignment between rows rests on pixel sums of key widths and gaps, so a changed width has to be
 * followed up in the rows lined up with it.
 */
#include "keyselection/InputKeyboard.h"

#include "common/TN.h"
#include "i18n/Translations.h"
#include "keyselection/KeyLayout.h"

namespace qv {
namespace {

using Tone = KeyCap::Tone;

// A visual gap of `gap` between two keys of a row (the row adds one key gap itself).
void addGap(QBoxLayout *row, int gap)
{
    // The row puts its own gap between the keys on either side of the spacer, so that much is
    // taken off: addGap(row, 46) leaves 46 in total.
    row->addSpacing(gap - KeyLayout::keyGap);
}

// Both ends are included: range('1', '9') gives nine labels, and a `first` above `last` gives
// none. `last` must stay below 0xFFFF, as the 16-bit counter would wrap before passing it.
QStringList range(QChar first, QChar last)
{
    QStringList out;
    for (char16_t c = first.unicode(); c <= last.unicode(); ++c)
        out.append(QString(QChar(c)));
    return out;
}

// Both ends are included, so fKeys(13, 24) gives the twelve labels F13 to F24.
QStringList fKeys(int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out.append(QStringLiteral("F%1").arg(i));
    return out;
}

} // namespace

InputKeyboard::InputKeyboard(InputContext context, QWidget *parent)
    : InputPage(std::move(context), parent)
{
    setObjectName(QStringLiteral("InputKeyboard"));
    // `this->` is needed: the parameter of the same name hides the accessor and has already been
    // moved into the base class.
    const bool jis = this->context().layout() == 1;
    const int unit = 43;
    const int height = 30;

    auto *page = KeyLayout::column();
    setLayout(page);

    // Navigation block, and the JIS conversion keys.
    auto *row1 = KeyLayout::row();
    addKeys(row1, {"Home", "End", "PageUp", "PageDown", "PrintScr", "ScrLock", "Pause"}, Tone::Named, 80, 25);
    // The test has to be made here, because KB::keyboardTransfer() returns a label the US table
    // lacks unchanged and would show these keys in other layouts too.
    if (jis) {
        addKeys(row1, {"カひ", "変換"}, Tone::Named, 60, 25);
        addKB(row1, "無変換", Tone::Named, 70, 25);
    }
    // The keys have a fixed size; the stretch takes the spare width, which would otherwise be
    // spread between them.
    row1->addStretch(1);
    page->addLayout(row1);
    page->addSpacing(6);

    // ESC beside two lines of function keys; BS spans the width of INS and DEL.
    auto *row2 = KeyLayout::row();
    addKB(row2, "ESC", Tone::Named, 50, 45);
    auto *fLines = KeyLayout::column();
    auto *fTop = KeyLayout::row();
    addKeys(fTop, fKeys(1, 12) + QStringList{"INS", "DEL"}, Tone::Named, 50, 20);
    fTop->addStretch(1);
    auto *fBottom = KeyLayout::row();
    // Twelve keys of 50, as in the line above, put BS right under INS. Its width is two keys plus
    // the gap between them.
    addKeys(fBottom, fKeys(13, 24), Tone::Named, 50, 20);
    addKB(fBottom, "BS", Tone::Named, 2 * 50 + KeyLayout::keyGap, 20);
    fBottom->addStretch(1);
    fLines->addLayout(fTop);
    fLines->addLayout(fBottom);
    row2->addLayout(fLines);
    row2->addStretch(1);
    page->addLayout(row2);
    page->addSpacing(6);

    auto *row3 = KeyLayout::row();
    // Needs no JIS test: keyboardTransfer() clears this label for layouts other than 1, and
    // addKB() then adds nothing.
    addKB(row3, "半全", Tone::Named, unit, height);
    addKeys(row3, range('1', '9') + QStringList{"0", "`", "~", "-", "=", "_", "+"}, Tone::Character, unit, height);
    if (jis)
        addKeys(row3, {"|", "￥"}, Tone::Character, unit, height);
    row3->addStretch(1);
    page->addLayout(row3);

    auto *row4 = KeyLayout::row();
    addKB(row4, "Tab", Tone::Named, 75, height);
    addKeys(row4, QStringList{"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "\\"}, Tone::Character, unit,
            height);
    addGap(row4, 46);
    addKB(row4, "Enter", Tone::Named, 100, height);
    row4->addStretch(1);
    page->addLayout(row4);

    auto *row5 = KeyLayout::row();
    addKB(row5, "CapsLock", Tone::Named, 95, height);
    addKeys(row5, QStringList{"a", "s", "d", "f", "g", "h", "j", "k", "l", ";", ":", "'", "\""}, Tone::Character, unit,
            height);
    addKB(row5, "R-Shift", Tone::Modifier, 80, height);
    row5->addStretch(1);
    page->addLayout(row5);

    auto *row6 = KeyLayout::row();
    addKB(row6, "L-Shift", Tone::Modifier, 105, height);
    addKeys(row6, QStringList{"z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "<", ">"}, Tone::Character, unit, height);
    if (jis)
        addKB(row6, "_", Tone::Character, unit, height);
    addKB(row6, "R-Ctrl", Tone::Modifier, 70, height);
    row6->addStretch(1);
    page->addLayout(row6);

    auto *row7 = KeyLayout::row();
    addKB(row7, "L-Ctrl", Tone::Modifier, 75, height);
    addKB(row7, "L-Command", Tone::Modifier, 95, height);
    addKB(row7, "L-Alt", Tone::Modifier, 75, height);
    addKB(row7, "Space", Tone::Character, 180, height);
    addKB(row7, "R-Alt", Tone::Modifier, 75, height);
    addKB(row7, "R-Command", Tone::Modifier, 95, height);
    addGap(row7, 60);
    addKB(row7, "Up", Tone::Named, 50, height);
    row7->addStretch(1);
    page->addLayout(row7);

    // The notes fill the room left of the arrows, so "Down" sits right under "Up".
    const int upX = 75 + 95 + 75 + 180 + 75 + 95 + 5 * KeyLayout::keyGap + 60;
    auto *row8 = KeyLayout::row();
    auto *notes = new QWidget(this);
    // upX is where "Up" starts: six keys (595), five gaps between them and the gap of 60. Taking
    // off "Left" (50) and the gaps on both sides of it leaves the notes 605 plus three key gaps
    // wide. A width changed in row 7 must be changed in upX as well.
    notes->setFixedWidth(upX - 50 - 2 * KeyLayout::keyGap);
    auto *notesColumn = KeyLayout::column(2);
    notes->setLayout(notesColumn);
    for (const char *key : {"input.altMac", "input.commandWin"}) {
        // Created without a parent; addWidget() hands the note to `notes`, whose layout is already
        // set.
        auto *note = new TN(QString(), 11, QFont::Normal, Theme::mutedText);
        note->setTextKey(QLatin1String(key));
        notesColumn->addWidget(note);
    }
    row8->addWidget(notes, 0, Qt::AlignTop);
    addKeys(row8, {"Left", "Down", "Right"}, Tone::Named, 50, height);
    row8->addStretch(1);
    page->addLayout(row8);

    addCombinationRows(page);
    page->addStretch(1);
}

// Labels that addKB() drops leave no hole; the following keys close up.
void InputKeyboard::addKeys(QBoxLayout *row, const QStringList &usLabels, KeyCap::Tone tone, int width, int height)
{
    for (const QString &label : usLabels)
        addKB(row, label, tone, width, height);
}

} // namespace qv
