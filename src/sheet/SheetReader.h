#pragma once

#include "SheetSource.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace qv {

class ChannelReader;

// Reads channels afresh from the device into a SheetSource, one after another on one reader,
// so no two exchanges on the port overlap. progress(done, total) counts channels. Destroying
// the object ends a read at its next step.
class SheetReader : public QObject
{
    Q_OBJECT
public:
    SheetReader(const ModelDescription &model, QString portName, QObject *parent = nullptr);
    ~SheetReader() override;

    // Nothing when a channel could not be read completely (`failedChannel` names it).
    QCoro::Task<std::optional<SheetSource>> read(QStringList channels, QString variant);
    QString failedChannel() const { return m_failedChannel; }

Q_SIGNALS:
    void progress(int done, int total);

private:
    const ModelDescription &m_model;
    ChannelReader *m_reader;
    QString m_failedChannel;
};

} // namespace qv
