/*
 * Draws one channel's settings as a printable page, in points of 1/72 inch that the caller scales
 * to its device. The page is built from top to bottom along a running y: heading and picture, key
 * map, parameters, then macros. layOut first computes where the keys go without drawing anything,
 * so that paint can test whether the texts fit and lay out again with a notes column. Text is
 * measured with the same fonts it is drawn with, which is what makes those tests hold.
 */
#include "SheetPainter.h"

#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "settings/ParamTexts.h"
#include "i18n/Translations.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace qv {

namespace {

// Lengths are in points, the unit of pageSize, so this margin is half an inch.
constexpr qreal Margin = 36;
constexpr qreal Gap = 4;
constexpr qreal KeyHeight = 30;
constexpr qreal NotesWidth = 170;
// Text sizes are in the same units as the lengths, since font sets them as pixel sizes and the
// painter's scale applies to both.
constexpr int LargestKeyText = 9;
constexpr int SmallestKeyText = 7; // smaller prints poorly: such a text goes to a note

struct PlacedKey
{
    QString slot;
    QRectF rect;
};

// A dotted frame with a caption, drawn around a group of keys.
struct Box
{
    QString title;
    QRectF rect;
};

// The result of layOut. The keys stand in the order they were placed, which later decides the note
// numbers, and bottom is where the next content may start.
struct KeyMap
{
    QList<PlacedKey> keys;
    QList<Box> boxes;
    qreal bottom = 0;
};

QString t(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

// The largest text size from LargestKeyText down that fits `width` on one line; 0 when none does.
int fittingSize(const QString &text, qreal width, int largest = LargestKeyText, int smallest = SmallestKeyText)
{
    for (int size = largest; size >= smallest; --size) {
        if (QFontMetricsF(SheetPainter::font(size, true)).horizontalAdvance(text) <= width)
            return size;
    }
    return 0;
}

QString valueText(const ParamDescription &p, int value)
{
    return ParamTexts::value(p, value);
}

// The buttons in the settings screen's arrangement: main rows, the side row (key columns and the
// mode panel's buttons), the last row, then any slot the screen does not place as a button.
KeyMap layOut(const ModelDescription &model, const QString &variant, const QString &modeTitle, const QRectF &area)
{
    KeyMap map;
    // Without a layout for the model, all of its slots end up in the block of remaining keys
    // below.
    const ScreenLayout *layout = ScreenLayout::of(model);
    QStringList placed;
    qreal y = area.top();
    // Places one row from the left edge, moves y below it and records the slots, so that later
    // steps can tell which are still missing.
    auto row = [&](const QStringList &slotNames, qreal width) {
        qreal x = area.left();
        for (const QString &slot : slotNames) {
            map.keys.append({slot, QRectF(x, y, width, KeyHeight)});
            placed.append(slot);
            x += width + Gap;
        }
        y += KeyHeight + Gap;
    };
    // At least five columns, or more if one of the model's main rows is longer. Taken over all
    // main rows and not just the variant's, it gives the variants of a model one key width.
    int columns = 5;
    if (layout) {
        for (const QStringList &r : layout->mainRows)
            columns = std::max(columns, int(r.size()));
    }
    // On A4 with five columns: 595.28 less two margins leaves 523.28, less four gaps is 507.28, so
    // a key is about 101 wide. With fewer than five columns' worth of need the cap of 110 keeps
    // keys from growing on wider areas.
    const qreal keyWidth = std::min<qreal>(110, (area.width() - Gap * (columns - 1)) / columns);

    if (layout) {
        for (const QStringList &r : layout->mainRowsFor(variant))
            row(r, keyWidth);
        const QList<SidePart> side = layout->sideRowFor(variant);
        if (!side.isEmpty()) {
            y += Gap * 2;
            // The side parts stand next to each other, 12 points apart, and shrink below the key
            // width only when there are too many of them for the area.
            const qreal partWidth =
                std::min(keyWidth, (area.width() - Gap * 3 * (side.size() - 1)) / side.size());
            qreal x = area.left();
            // Tracks the lowest end of the columns, because the last row has to start below the
            // tallest one.
            qreal sideBottom = y;
            for (const SidePart &part : side) {
                QStringList slotNames;
                for (const LayoutKey &key : part.keys)
                    slotNames.append(key.slot);
                qreal top = y;
                if (part.kind == SidePart::Kind::ModePanels) {
                    // The mode panels also take the game work slots that this model has, unless
                    // they are placed or listed already.
                    for (const QString &slot : ScreenLayout::gameWorkSlots()) {
                        if (model.slotIndex(slot) >= 0 && !placed.contains(slot) && !slotNames.contains(slot))
                            slotNames.append(slot);
                    }
                    // Leaves room for the box title above the first key.
                    top += 14;
                }
                qreal keyY = top;
                for (const QString &slot : slotNames) {
                    // A slot may be listed in more than one part; the first to place it keeps it,
                    // so it is drawn once.
                    if (placed.contains(slot))
                        continue;
                    map.keys.append({slot, QRectF(x, keyY, partWidth, KeyHeight)});
                    placed.append(slot);
                    keyY += KeyHeight + Gap;
                }
                // keyY has moved only if a key was placed, so a panel with nothing left to show
                // gets no empty frame.
                if (part.kind == SidePart::Kind::ModePanels && keyY > top)
                    map.boxes.append({modeTitle, QRectF(x - 2, y - 2, partWidth + 4, keyY - y + 2)});
                sideBottom = std::max(sideBottom, keyY);
                x += partWidth + Gap * 3;
            }
            y = sideBottom + Gap * 2;
        }
        QStringList last;
        for (const LayoutKey &key : layout->lastRowFor(variant))
            last.append(key.slot);
        if (!last.isEmpty())
            row(last, keyWidth);
    }
    // Catches the slots the screen layout does not show, so each of the model's functions appears
    // on the sheet.
    QStringList rest;
    for (const QString &slot : model.functions) {
        if (!placed.contains(slot))
            rest.append(slot);
    }
    if (!rest.isEmpty()) {
        const qreal top = y + Gap * 2;
        y = top + 14;
        // Cut into rows of the same column count as above; twelve slots with five columns give
        // rows of 5, 5 and 2.
        for (int i = 0; i < rest.size(); i += columns)
            row(rest.mid(i, columns), keyWidth);
        map.boxes.append({t("sheet.otherKeys"), QRectF(area.left() - 2, top - 2, area.width() + 4, y - top)});
    }
    map.bottom = y;
    return map;
}

} // namespace

// In points: Letter is 8.5 x 11 inches times 72, A4 is 210 x 297 mm divided by 25.4 and times 72.
QSizeF SheetPainter::pageSize(SheetPaper paper)
{
    return paper == SheetPaper::Letter ? QSizeF(612, 792) : QSizeF(595.28, 841.89);
}

// Only the territory counts, not the language: en_US gives Letter, en_GB gives A4.
SheetPaper SheetPainter::paperFor(const QLocale &locale)
{
    switch (locale.territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::Philippines:
        return SheetPaper::Letter;
    default:
        return SheetPaper::A4;
    }
}

QFont SheetPainter::font(int size, bool bold)
{
    QFont f;
    // "NotoSansJP" is the app's own face once the app registered it; elsewhere the same glyphs
    // come from the system's collection.
    f.setFamilies({QStringLiteral("NotoSansJP"), QStringLiteral("Noto Sans CJK JP")});
    // A pixel size is independent of the device's resolution, so text measured here keeps its
    // proportion to the key rectangles on a 72 dpi SVG and a 300 dpi PDF alike.
    f.setPixelSize(size);
    f.setBold(bold);
    // Shaped runs of the CJK face reach a PDF with digits that text extraction (copying, search,
    // screen readers) cannot map back to characters; unshaped ones keep them.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Expects a painter already scaled so that page is in points, and a channelIndex valid for the
// source's channels. The painter's state is saved and restored, so the caller's scale and pens
// survive.
void SheetPainter::paint(QPainter &painter, int channelIndex, const QSizeF &page) const
{
    const ModelDescription &model = *m_source.model;
    const SheetChannel &channel = m_source.channels.at(channelIndex);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
    painter.setPen(Qt::black);
    const qreal width = page.width() - 2 * Margin;

    // The device picture at the top right, the words about the page beside it.
    const QString asset = model.pictureFor(m_source.variant).isEmpty() ? model.pictureFor(model.normalVariant)
                                                                         : model.pictureFor(m_source.variant);
    const QImage picture(QStringLiteral(":/") + asset);
    const qreal pictureWidth = 150;
    // The width is fixed and the height follows the model's proportion to a width of 300: a
    // pictureHeight of 400 gives 200 points.
    const QRectF pictureRect(Margin + width - pictureWidth, Margin, pictureWidth,
                             pictureWidth * model.pictureHeight / 300.0);
    if (!picture.isNull())
        painter.drawImage(pictureRect, picture);
    // The frame is drawn even when the picture could not be loaded.
    painter.setPen(QPen(Qt::black, 0.8));
    painter.drawRect(pictureRect);

    const ParamDescription *modeParam = model.parameter(QStringLiteral("mode"));
    // Stays empty if the model has no mode parameter or the channel has no value for it; the mode
    // line is then left out.
    const QString modeText = modeParam && channel.params.contains(QStringLiteral("mode"))
                                 ? valueText(*modeParam, channel.params.value(QStringLiteral("mode")))
                                 : QString();
    qreal y = Margin;
    painter.setFont(font(18, true));
    // drawText at a point takes the baseline, not the top, hence the offset of about one text size
    // here and below.
    painter.drawText(QPointF(Margin, y + 18), model.name);
    painter.drawText(QPointF(Margin, y + 40), Translations::text(QStringLiteral("sheet.channel"), channel.channel));
    y += 58;
    QStringList facts;
    facts << t("sheet.model") + QStringLiteral(": ") + model.name
                 + (m_source.variant.isEmpty() ? QString() : QStringLiteral(" (") + m_source.variant + QStringLiteral(")"));
    facts << (m_source.firmwareVersion > 0 ? Translations::text(QStringLiteral("sheet.firmware"), m_source.firmwareVersion)
                                           : t("sheet.firmwareUnknown"));
    if (!modeText.isEmpty())
        facts << t("main2.mode") + QStringLiteral(": ") + modeText;
    const ParamDescription *keyboardParam = model.parameter(QStringLiteral("keyboard"));
    if (m_source.keyboard && keyboardParam)
        facts << t("main2.keyboardLayout") + QStringLiteral(": ") + valueText(*keyboardParam, *m_source.keyboard);
    facts << t("sheet.date") + QStringLiteral(": ") + m_source.date.toString(Qt::ISODate);
    painter.setFont(font(10));
    for (const QString &line : facts) {
        painter.drawText(QPointF(Margin, y + 10), line);
        y += 14;
    }
    // The keys start below whichever reaches further down, the facts or the picture.
    y = std::max(y, pictureRect.bottom()) + 16;

    painter.setFont(font(12, true));
    painter.drawText(QPointF(Margin, y + 12), t("sheet.keys"));
    y += 20;

    // Lay the buttons out on the whole width; where a text does not fit its button, lay out
    // again beside a column of notes that the button points to.
    const QString modeTitle = modeText.isEmpty() ? t("main2.mode") : t("main2.mode") + QStringLiteral(": ") + modeText;
    // The 6 taken off is the padding of 3 on both sides of the text when it is drawn. The note
    // test and the drawing use the same width, so a key without a note is sure to have a usable
    // text size.
    auto fits = [&](const KeyMap &map) {
        for (const PlacedKey &key : map.keys) {
            const QString text = channel.assignments.value(key.slot);
            if (!text.isEmpty() && fittingSize(text, key.rect.width() - 6) == 0)
                return false;
        }
        return true;
    };
    KeyMap map = layOut(model, m_source.variant, modeTitle, QRectF(Margin, y, width, page.height()));
    const bool withNotes = !fits(map);
    // The narrower area makes the keys narrower too: on A4 with five columns they go from about
    // 101 to 67 points.
    if (withNotes)
        map = layOut(model, m_source.variant, modeTitle, QRectF(Margin, y, width - NotesWidth, page.height()));

    // Points into map.keys, so the map must not be changed or laid out again once notes exist.
    struct Note
    {
        int number;
        const PlacedKey *key;
        qreal y;
    };
    QList<Note> notes;
    // Tested afresh against the final map, since a text that fitted the wide keys may not fit the
    // narrow ones. Each note starts at the height of its key's centre.
    for (const PlacedKey &key : map.keys) {
        const QString text = channel.assignments.value(key.slot);
        if (!text.isEmpty() && fittingSize(text, key.rect.width() - 6) == 0)
            notes.append({int(notes.size()) + 1, &key, key.rect.center().y()});
    }
    // Sorted by height so that the next loop can work downwards; keys of one row keep their order.
    // The numbers were given in layout order and are not changed here.
    std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) { return a.y < b.y; });
    const qreal notesLeft = Margin + width - NotesWidth + 14;
    qreal noteFloor = y;
    for (Note &note : notes) {
        // Pushes a note down when it would come within 12 points of the one above: heights 200,
        // 200 and 234 become 200, 212 and 234.
        note.y = std::max(note.y, noteFloor);
        noteFloor = note.y + 12;
    }

    // Leader lines first: the buttons drawn over them keep their faces clear.
    painter.setPen(QPen(QColor(90, 90, 90), 0.6, Qt::DashLine));
    for (const Note &note : notes) {
        // The line starts inside the key, near the note number in its upper right corner; the
        // key's white face later covers that end.
        const QPointF from(note.key->rect.right() - 6, note.key->rect.top() + 8);
        painter.drawLine(from, QPointF(notesLeft - 4, note.y));
    }

    // Boxes come before the keys, so the white faces stay on top of the frames.
    for (const Box &box : map.boxes) {
        painter.setPen(QPen(Qt::black, 0.6, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.rect);
        painter.setPen(Qt::black);
        painter.setFont(font(8, true));
        painter.drawText(box.rect.adjusted(3, 1, -3, 0), Qt::AlignLeft | Qt::AlignTop, box.title);
    }
    for (const PlacedKey &key : map.keys) {
        painter.setPen(QPen(Qt::black, 0.8));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(key.rect, 3, 3);
        painter.setFont(font(7));
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(key.rect.adjusted(3, 1, -3, 0), Qt::AlignLeft | Qt::AlignTop, key.slot);
        const QString text = channel.assignments.value(key.slot);
        painter.setPen(Qt::black);
        // Compares addresses, which works because both loops run over the same unchanged list.
        const auto note = std::find_if(notes.cbegin(), notes.cend(), [&key](const Note &n) { return n.key == &key; });
        if (note != notes.cend()) {
            painter.setFont(font(8, true));
            painter.drawText(key.rect.adjusted(3, 1, -3, 0), Qt::AlignRight | Qt::AlignTop,
                             QString::number(note->number));
            continue;
        }
        // Starts 10 points down to keep clear of the slot name in the corner.
        const QRectF textRect = key.rect.adjusted(3, 10, -3, -1);
        if (text.isEmpty()) {
            painter.setPen(QColor(120, 120, 120));
            painter.setFont(font(8));
            painter.drawText(textRect, Qt::AlignCenter, QStringLiteral("–"));
            continue;
        }
        painter.setFont(font(fittingSize(text, textRect.width()), true));
        painter.drawText(textRect, Qt::AlignCenter, text);
    }
    for (const Note &note : notes) {
        const QString slotPart = QStringLiteral("%1  %2:").arg(note.number).arg(note.key->slot);
        painter.setFont(font(7, true));
        // Measured with the bold font just set on the painter, so the order of these lines
        // matters. The assignment text then gets what remains of the notes column: with a slot
        // part 40 wide, 156 - 40 = 116 points.
        const qreal slotWidth = QFontMetricsF(painter.font()).horizontalAdvance(slotPart) + 4;
        painter.drawText(QPointF(notesLeft, note.y + 3), slotPart);
        const QString text = channel.assignments.value(note.key->slot);
        const qreal room = Margin + width - notesLeft - slotWidth;
        // Notes may go down to size 5, smaller than on keys. The outer max turns fittingSize's 0
        // into 5, as a font needs a size above zero.
        painter.setFont(font(std::max(fittingSize(text, room, 8, 5), 5), true));
        painter.drawText(QPointF(notesLeft + slotWidth, note.y + 3), text);
    }
    y = std::max(map.bottom, noteFloor) + 14;

    // The channel's parameters in words, two columns. Parameters sharing a caption (the four
    // sensitivities, the LED colour's components) share a line, each value named by its key's
    // last word: "Fwd High4 / Left Normal", "R 10 / G 0 / B 127".
    QList<QList<const ParamDescription *>> groups;
    for (const ParamDescription *p : model.parametersShownOn(model.channelIndex(channel.channel))) {
        // Mode and keyboard already stand among the facts at the top, and a parameter without a
        // value in this channel has nothing to show.
        if (p->selectsChannel || p->key == QLatin1String("mode") || p->key == QLatin1String("keyboard")
            || !channel.params.contains(p->key))
            continue;
        // Compares with the last group only, so parameters sharing a caption must be neighbours in
        // the model's list to share a line.
        if (!groups.isEmpty() && groups.last().first()->labelKey == p->labelKey)
            groups.last().append(p);
        else
            groups.append({p});
    }
    QList<QPair<QString, QString>> lines;
    for (const auto &group : groups) {
        QStringList values;
        for (const ParamDescription *p : group) {
            const QString value = valueText(*p, channel.params.value(p->key));
            // The index of the first capital in the key: "ledR" gives 3, and mid(3) is "R".
            // Without a capital it equals the key's length, and the value is then shown without a
            // name.
            const qsizetype word = std::find_if(p->key.cbegin(), p->key.cend(), [](QChar c) { return c.isUpper(); })
                                   - p->key.cbegin();
            // The sensitivities' directions have names of their own in both languages.
            const QString directionKey = QStringLiteral("main2.") + p->key;
            const QString part = Translations::lookup(directionKey) ? Translations::text(directionKey) : p->key.mid(word);
            values.append(group.size() > 1 && word < p->key.size() ? part + QLatin1Char(' ') + value : value);
        }
        // Captions may contain line breaks, which would not suit a one-line entry.
        lines.append({Translations::text(group.first()->labelKey).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                      values.join(QStringLiteral(" / "))});
    }
    if (!lines.isEmpty()) {
        painter.setFont(font(12, true));
        painter.drawText(QPointF(Margin, y + 12), t("sheet.parameters"));
        y += 20;
        // Two columns where every line fits half the width, one otherwise.
        bool halves = true;
        // One line that is too long switches the whole list to a single column. The 12 points
        // taken off keep the two columns apart.
        for (const auto &line : lines) {
            halves = halves
                     && QFontMetricsF(font(9)).horizontalAdvance(line.first + QStringLiteral(": "))
                                + QFontMetricsF(font(9, true)).horizontalAdvance(line.second)
                            < width / 2 - 12;
        }
        // Rounded up, so the left column takes the odd line: 7 lines give 4 rows.
        const int rows = halves ? int(lines.size() + 1) / 2 : int(lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QPointF at(Margin + (i / rows) * width / 2, y + (i % rows) * 14 + 10);
            painter.setFont(font(9));
            const QString caption = lines.at(i).first + QStringLiteral(": ");
            painter.drawText(at, caption);
            painter.setFont(font(9, true));
            // The bold value begins where the caption ends, measured in the regular font the
            // caption was drawn in.
            painter.drawText(at + QPointF(QFontMetricsF(font(9)).horizontalAdvance(caption), 0), lines.at(i).second);
        }
        y += rows * 14 + 14;
    }

    // The macros this channel sends.
    SheetSource one = m_source;
    // A copy cut down to this channel, so that the macros of the source's other channels do not
    // appear on this page.
    one.channels = {channel};
    const QStringList macros = one.referencedMacros();
    if (!macros.isEmpty()) {
        painter.setFont(font(12, true));
        painter.drawText(QPointF(Margin, y + 12), t("sheet.macros"));
        y += 20;
        for (const QString &label : macros) {
            painter.setFont(font(9, true));
            painter.drawText(QPointF(Margin, y + 10), label);
            painter.setFont(font(9));
            // A macro that is referenced but not among the source's macros is still listed, with a
            // text saying that its commands are unknown.
            const QString commands = m_source.macros.contains(label)
                                         ? m_source.macros.value(label).join(QStringLiteral(",  "))
                                         : t("sheet.macroUnknown");
            QRectF bounds;
            painter.drawText(QRectF(Margin + 60, y, width - 60, page.height() - Margin - y), Qt::TextWordWrap,
                             commands, &bounds);
            // bounds holds the height of the wrapped text, so a long macro pushes the next one
            // down: a height of 39 moves y by 42, while a short one takes at least 14.
            y += std::max<qreal>(14, bounds.height() + 3);
        }
    }
    painter.restore();
}

} // namespace qv
