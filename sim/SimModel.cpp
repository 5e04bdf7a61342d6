/*
 * Holds the table of simulated models and works out their memory as a sparse map from address to
 * value. defaultCells builds a complete starting map, while dumpAddresses and dumpValue read
 * whichever map the caller passes, so the cells themselves are kept elsewhere. The address width
 * picks one of two layouts: three-digit models keep a channel's cells in blocks of a hundred,
 * four-digit ones spread them over separate ranges for settings, keys and flags.
 */
#include "SimModel.h"

#include <algorithm>

namespace qv::sim {

namespace {

// Address width, slots, channels and the firmware version a fresh unit reports (at least the
// lowest version the tool supports for the model).
const QList<SimModel> &models()
{
    // Built on the first call and never changed, so the pointers that find returns stay good while
    // the program runs. Ids must be lower case here, because find lowers only its argument.
    static const QList<SimModel> all = {
        {QStringLiteral("qv-tarn"), QStringLiteral("QV-Tarn"), 3, 22, 2, 5},
        {QStringLiteral("qv-vell"), QStringLiteral("QV-Vell"), 3, 5, 1, 5},
        {QStringLiteral("qv-kiro"), QStringLiteral("QV-Kiro"), 3, 41, 2, 30},
        {QStringLiteral("qv-morv"), QStringLiteral("QV-Morv"), 3, 31, 2, 10},
        {QStringLiteral("qv-ravo"), QStringLiteral("QV-Ravo"), 4, 54, 10, 10},
    };
    return all;
}

// The runs at 2000 and 2050 lie 50 apart, so a slot 50 in the first would land on slot 0 of the
// second.
constexpr int RavoModifierSlots = 50;

int ravoChannelBlock(int channel) { return 100 + 50 * channel; }
int ravoKeyBase(int channel) { return 1000 + 100 * channel; }

} // namespace

const SimModel *SimModel::find(const QString &id)
{
    for (const SimModel &model : models()) {
        if (model.id == id.toLower())
            return &model;
    }
    return nullptr;
}

QStringList SimModel::ids()
{
    QStringList list;
    for (const SimModel &model : models())
        list << model.id;
    return list;
}

QString SimModel::formatAddress(int address) const
{
    return QStringLiteral("%1").arg(address, addressWidth, 10, QLatin1Char('0'));
}

QMap<int, int> SimModel::defaultCells() const
{
    QMap<int, int> cells;
    if (fourDigit()) {
        cells[1] = 255;
        cells[2] = 255;
        cells[3] = 255;
        cells[4] = 0;  // keyboard layout
        cells[5] = 10; // macro key release wait
        for (int c = 0; c < channelCount; ++c) {
            const int block = ravoChannelBlock(c);
            const int params[13] = {0, 1, 0, 0, 127, 4, 0, 0, 0, 0, 0, 50, 0};
            for (int k = 0; k < 13; ++k)
                cells[block + k] = params[k];
            for (int s = 0; s < slotCount; ++s) {
                cells[ravoKeyBase(c) + s] = 97 + (s + c) % 26; // a to z (the same codes in the extended space)
                cells[6000 + 100 * c + s] = 0;
                if (s < RavoModifierSlots) {
                    cells[2000 + 100 * c + s] = 0;
                    cells[2050 + 100 * c + s] = 0;
                }
            }
        }
        return cells;
    }
    for (int c = 0; c < channelCount; ++c) {
        // Channel 0 takes 100 to 199 and 400 to 499, channel 1 takes 200 to 299 and 500 to 599. A
        // fourth channel would start at 400 and overwrite cells of the first. The settings from
        // base + 42 on leave room for 42 slots at most.
        const int base = 100 * (c + 1);
        for (int s = 0; s < slotCount; ++s) {
            cells[base + s] = 97 + (s + 13 * c) % 26; // a to z
            cells[base + 50 + s] = 0;
            cells[base + 300 + s] = 0;
        }
        cells[base + 42] = 0;  // wheel speed
        cells[base + 43] = 4;  // sensitivities, "Normal" forward
        cells[base + 44] = 0;
        cells[base + 45] = 0;
        cells[base + 46] = 0;
        cells[base + 47] = 0;  // stick emulation
        cells[base + 96] = 255; // rotation off
        cells[base + 97] = 50; // mouse speed
        cells[base + 98] = 0;  // mode
    }
    cells[900] = 0;
    cells[901] = 1;
    cells[902] = 255;
    cells[903] = 255;
    cells[904] = 255;
    cells[905] = 255;
    cells[906] = 255;
    cells[907] = 0;
    return cells;
}

QList<int> SimModel::dumpAddresses(int channel, const QMap<int, int> &cells) const
{
    QList<int> addresses;
    auto inRange = [&](int from, int to) {
        for (auto it = cells.lowerBound(from); it != cells.end() && it.key() <= to; ++it)
            addresses << it.key();
    };
    if (fourDigit()) {
        inRange(1, 5);
        inRange(ravoChannelBlock(channel), ravoChannelBlock(channel) + 12);
        const int keys = ravoKeyBase(channel);
        for (int s = 0; s < slotCount; ++s)
            addresses << keys + s;
        // The flags from 6000 on get no lines of their own: dumpValue folds them into the key
        // lines.
        inRange(2000 + 100 * channel, 2099 + 100 * channel);
    } else {
        const int base = 100 * (channel + 1);
        // Every key cell is listed; one that was never written reads as not set (255).
        for (int s = 0; s < slotCount; ++s)
            addresses << base + s << base + 50 + s << base + 300 + s;
        inRange(base, base + 99);
        inRange(base + 300, base + 399);
        inRange(900, 999);
    }
    std::sort(addresses.begin(), addresses.end());
    // Key cells were added by slot and, if written, again by range. unique drops only equal
    // neighbours, so the sort has to come first.
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

int SimModel::dumpValue(int address, int channel, const QMap<int, int> &cells) const
{
    const int value = cells.value(address, 255);
    if (fourDigit()) {
        const int keys = ravoKeyBase(channel);
        if (address >= keys && address < keys + 100) {
            // Main slots are reported as the whole key code, function flag included.
            const int flag = cells.value(6000 + 100 * channel + (address - keys), 0);
            return flag == 1 ? value + 256 : value;
        }
    }
    return value;
}

} // namespace qv::sim
