#include "device/RecordWrite.h"

#include "device/DeviceCheck.h"
#include "i18n/Translations.h"
#include "link/SerialOps.h"

namespace qv::RecordWrite {

QStringList allowedPorts(const QList<PortInfo> &ports)
{
    QStringList names;
    for (const PortInfo &port : ports) {
        if (port.candidate)
            names << port.name;
    }
    return names;
}

QString recordCommand(const QString &recordA, const QString &recordB)
{
    return recordA + recordB + QLatin1Char(';');
}

bool isRecordField(const QString &text)
{
    if (text.isEmpty() || text.size() > MaxFieldDigits)
        return false;
    // QChar::isDigit would also let other scripts' digits through.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QCoro::Task<Outcome> write(QString portName, QString recordA, QString recordB, PortLister listPorts)
{
    if (!isRecordField(recordA) || !isRecordField(recordB))
        co_return Outcome::NotDigits;
    // Checked now, not when the list was shown: the port may have gone or changed meanwhile.
    const QList<PortInfo> ports = listPorts ? listPorts() : listSerialPorts();
    if (portName.isEmpty() || !allowedPorts(ports).contains(portName))
        co_return Outcome::NotAllowed;
    // A raw record goes only to a keypad that says which model it is, and to no port another
    // program is using.
    const DeviceCheck check = co_await checkDevice(portName, QString());
    if (!check.ok())
        co_return Outcome::WriteFailed;
    if (!co_await SerialWriteCheck(0, portName, recordCommand(recordA, recordB)))
        co_return Outcome::WriteFailed;
    if (!co_await SerialWrite(portName, QStringLiteral("complete;")))
        co_return Outcome::WriteFailed;
    co_return Outcome::Done;
}

QString message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return Translations::text(QStringLiteral("pointer.done"));
    case Outcome::WriteFailed:
        return Translations::text(QStringLiteral("main2.writeError"));
    case Outcome::NotAllowed:
        return Translations::text(QStringLiteral("pointer.portGone"));
    case Outcome::NotDigits:
        return Translations::text(QStringLiteral("pointer.digitsOnly"));
    }
    return QString();
}

int shownMs(Outcome outcome)
{
    return outcome == Outcome::Done ? DoneShownMs : ErrorShownMs;
}

} // namespace qv::RecordWrite
