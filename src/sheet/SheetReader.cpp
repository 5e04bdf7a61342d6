/*
 * Walks the requested channels with one reader, copies each reading into a SheetChannel, and hands
 * back the source only when the whole list succeeded. The first failure ends the walk and leaves
 * that channel's name for the caller. The returned source points at the model given to the
 * constructor, so that model must outlive it.
 */
#include "SheetReader.h"

#include "device/ChannelReader.h"
#include "keys/KeyAssignment.h"

namespace qv {

SheetReader::SheetReader(const ModelDescription &model, QString portName, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_reader(new ChannelReader(model, std::move(portName), this))
{
}

SheetReader::~SheetReader() = default;

QCoro::Task<std::optional<SheetSource>> SheetReader::read(QStringList channels, QString variant)
{
    QPointer<SheetReader> self(this);
    SheetSource source;
    source.model = &m_model;
    source.variant = variant;
    source.date = QDate::currentDate();
    int done = 0;
    Q_EMIT progress(done, int(channels.size()));
    for (const QString &channel : channels) {
        const ChannelReadResult result = co_await m_reader->changeChannel(channel);
        // The object may have been destroyed during the wait, so this test has to come before a
        // member is touched.
        if (!self)
            co_return std::nullopt;
        if (!result.ok()) {
            m_failedChannel = channel;
            co_return std::nullopt;
        }
        SheetChannel sheet;
        sheet.channel = channel;
        sheet.params = m_reader->params();
        for (const QString &slot : m_model.functions)
            sheet.assignments.insert(slot, KeyAssignment::fromKeyText(slot, m_reader->keyTexts().value(slot)).assignment);
        // Overwritten on each pass, so the last channel's values stand for the sheet; an absent
        // version gives 0, not known.
        source.firmwareVersion = sheet.params.value(QStringLiteral("version"));
        source.keyboard = m_reader->layout();
        source.channels.append(sheet);
        Q_EMIT progress(++done, int(channels.size()));
    }
    co_return source;
}

} // namespace qv
