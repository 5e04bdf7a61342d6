#pragma once

#include "catalog/ModelDescription.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct DumpUpdate;

// What one complete read of a channel gave (with the writes noted since): handed to another
// reader, it spares the device a second read of the same channel.
struct ChannelRead
{
    QString channelText;
    QMap<QString, QString> keyTexts;
    QMap<QString, int> params;
    QMap<int, int> cells;
    int layout = 1;
};

// How a read of a channel ended.
struct ChannelReadResult
{
    enum class Status {
        Ok,      // the dump was read (slots it did not mention keep their texts)
        Failed,  // the device did not answer; messageKey says what to show
        Stopped, // stop() was called, or a newer read took over; nothing to show
    };
    Status status = Status::Ok;
    QString messageKey; // "main2.readError" when Failed
    int keyLines = 0;   // key lines the dump delivered
    bool ok() const { return status == Status::Ok; }
};

// Reads one channel's whole configuration (`changeChannel`): the single values "version" and
// "keyboard" (Ravo also "releaseWait"), the layout they choose, then the channel dump, parsed
// as it streams in. GUI-free: the settings model and `qvtool read` both use it.
//
// The reader holds the channel state that the read fills: keyTexts, params, layoutLabels and
// the code list. Whoever shows the state keeps it here, or copies it after each signal; edits
// made between reads (a key written, a parameter changed) go back through the setters, since a
// read keeps whatever the dump doesn't mention.
//
//   ChannelReader reader(*ModelCatalog::find("qv-kiro"), portName);
//   busy = true;
//   ChannelReadResult r = co_await reader.changeChannel("B");
//   busy = false;                        // also when the dump brought no key line
//   if (r.status == ChannelReadResult::Status::Failed) textUpdate(r.messageKey);
//
// While the dump streams in, keyUpdated() fires for every key line (the screen clears busy and
// shows "main2.keyUpdated") and pieceParsed() after every piece (redraw). Destroying the reader
// or calling stop() ends a read at its next step; it then exchanges nothing more with the port.
class ChannelReader : public QObject
{
    Q_OBJECT
public:
    // Each single value is asked at most this often before the read gives up.
    static constexpr int MaxSingleValueAttempts = 10;
    // The layout that the screens show before their first read (QWERTY JIS).
    static constexpr int InitialLayout = 1;

    ChannelReader(const ModelDescription &model, QString portName, QObject *parent = nullptr);
    ~ChannelReader() override;

    const ModelDescription &model() const { return m_model; }
    QString portName() const { return m_portName; }
    // The device came back under another name (same USB serial number): the next read goes there.
    void setPortName(const QString &portName) { m_portName = portName; }

    const QMap<QString, QString> &keyTexts() const { return m_keyTexts; }
    const QMap<QString, int> &params() const { return m_params; }
    // Labels of the current layout, parallel to codeList().
    const QStringList &layoutLabels() const { return m_layoutLabels; }
    const QList<int> &codeList() const { return m_codeList; }
    // The layout index that layoutLabels() belongs to (0 "qwerty" .. 3 "qwertz").
    int layout() const { return m_layout; }

    // The cells of the channel as the last complete read gave them (address to value), with the
    // writes noted since; empty while no read of the channel has succeeded. Ravo's main cells
    // hold the code without its function flag, which has a cell of its own here (the dump joins
    // the two).
    const QMap<int, int> &cells() const { return m_cells; }
    void noteCellWritten(int address, int value);
    // The highest address of the channel's key cells and parameters: a dump that brought it is
    // complete (the dump lists its cells in ascending order).
    int lastDumpCell(int channel) const;

    // The last complete read, for another reader to take; nothing while a read runs or none of
    // the channel has succeeded.
    std::optional<ChannelRead> lastRead() const;
    // Takes a read made elsewhere as this reader's own, ending any read still running.
    void takeRead(const ChannelRead &read);

    void setKeyTexts(const QMap<QString, QString> &keyTexts) { m_keyTexts = keyTexts; }
    void setKeyText(const QString &slotName, const QString &text) { m_keyTexts[slotName] = text; }
    void setParams(const QMap<QString, int> &params) { m_params = params; }
    void setParam(const QString &key, int value) { m_params[key] = value; }

    // `changeChannel`: the channel text as the model lists it ("A", "B"; Ravo "1".."10");
    // Vell ignores it. A text the model doesn't offer fails at once, with nothing sent.
    QCoro::Task<ChannelReadResult> changeChannel(QString channelText);

    // Ends the running read at its next step (its result is Stopped).
    void stop();
    bool isReading() const { return m_reading; }

Q_SIGNALS:
    void keyUpdated(const QString &slotName);
    void pieceParsed();
    // How far the read got: each single value answered, then the dump, of all these steps.
    void stepDone(int done, int total);

public:
    // Takes a dump that lacks key cells as read. Only for tests of the parsing, which feed a few
    // lines; a real read must hold every key cell of the channel.
    void acceptPartialDumps() { m_acceptPartialDumps = true; }

private:
    QCoro::Task<ChannelReadResult> read(int channel, int generation);
    void apply(const QList<DumpUpdate> &updates);
    // Whether the dump brought every main and modifier cell of the channel's slots.
    bool holdsEveryKeyCell(const QSet<int> &addresses, int channel) const;
    void keepCells(const QMap<int, int> &values, int channel);
    bool current(int generation) const { return m_generation == generation; }

    const ModelDescription &m_model;
    QString m_portName;
    QMap<QString, QString> m_keyTexts;
    QMap<QString, int> m_params;
    QMap<int, int> m_cells;
    QString m_cellsChannel; // the channel text that m_cells belong to
    QStringList m_layoutLabels;
    QList<int> m_codeList;
    int m_layout = InitialLayout;
    int m_generation = 0;
    bool m_reading = false;
    bool m_acceptPartialDumps = false;
};

} // namespace qv
