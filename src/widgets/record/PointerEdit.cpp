/*
 * Lets the user pick a serial port, type two record parts and send them after a confirmation. The
 * port list is read once, in the constructor, and the port lister is kept so that the write can
 * use it again. Edits in the two fields are mirrored into members, which the write copies when
 * Modify is clicked. Each change of port replaces the notice that watches the device and guards
 * the Modify button. The write is a coroutine, so the screen may be closed while it waits.
 */
#include "record/PointerEdit.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/DeviceGoneNotice.h"
#include "common/DialogUtilsGeneral.h"
#include "common/DropdownItem.h"
#include "common/MessageText.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"
#include "settings/MessageLine.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int FieldWidth = 320;

// Made without a parent; the field gets one when its grid joins the body's layout.
QLineEdit *recordField(const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setFont(AppFont::font(15));
    field->setFixedSize(FieldWidth, 38);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px;"
                                        " padding: 0 8px; background: white; }"
                                        "QLineEdit:focus { border: 2px solid %2; }")
                             .arg(Theme::divider.name(), Theme::panelBlue.name()));
    return field;
}

} // namespace

// An empty `listPorts` falls back to the system's enumeration, so m_listPorts can be called from
// here on.
PointerEdit::PointerEdit(RecordWrite::PortLister listPorts, QWidget *parent)
    : BaseFrame(parent)
    , m_listPorts(listPorts ? std::move(listPorts) : RecordWrite::PortLister(listSerialPorts))
    , m_message(new MessageLine(this))
{
    setObjectName(QStringLiteral("pointerEdit"));
    m_arduinoPorts = RecordWrite::allowedPorts(m_listPorts());
    // value(0) gives an empty string when no port is allowed, and followSelectedPort() takes that
    // as nothing to watch. The port must be chosen before buildBody(), which passes it to the
    // selector and starts the notice.
    m_selectedPort = m_arduinoPorts.value(0);
    setContent(buildBody());
    // Both calls use widgets that buildBody() creates, so they have to come after it.
    retranslate();
    refresh();
}

QString PointerEdit::message() const
{
    return m_message->text();
}

QWidget *PointerEdit::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(40, 28, 40, 28);
    column->setSpacing(0);

    m_warning = new TN(QString(), 16, QFont::DemiBold, Theme::errorRed, body);
    m_warning->setObjectName(QStringLiteral("warning"));
    m_warning->setWordWrap(true);
    column->addWidget(m_warning);
    column->addSpacing(24);

    m_channelLabel = new TN(QString(), 15, QFont::DemiBold, Theme::nearBlack, body);
    column->addWidget(m_channelLabel);
    column->addSpacing(6);
    auto *portBox = new QFrame(body);
    portBox->setObjectName(QStringLiteral("portBox"));
    portBox->setFixedSize(FieldWidth + 120, 44);
    portBox->setStyleSheet(QStringLiteral("#portBox { background: white; border: 1px solid %1; border-radius: 8px; }")
                               .arg(Theme::divider.name()));
    auto *boxLayout = new QVBoxLayout(portBox);
    boxLayout->setContentsMargins(2, 0, 2, 0);
    m_ports = new DropdownItem([this](const QString &key, const QString &port) { changeAddress(key, port); },
                               QStringLiteral("address"), m_arduinoPorts, m_selectedPort, false, portBox);
    boxLayout->addWidget(m_ports, 0, Qt::AlignVCenter);
    column->addWidget(portBox);
    m_noPort = new TN(QString(), 14, QFont::Medium, Theme::errorRed, body);
    m_noPort->setObjectName(QStringLiteral("noPort"));
    m_noPort->setWordWrap(true);
    column->addSpacing(6);
    column->addWidget(m_noPort);
    // An empty layout that holds the notice's place under the port selector, so a notice created
    // later still appears there and not at the end of the column.
    m_goneRow = new QVBoxLayout;
    m_goneRow->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_goneRow);
    column->addSpacing(24);

    m_dataHeading = new TN(QString(), 15, QFont::DemiBold, Theme::nearBlack, body);
    column->addWidget(m_dataHeading);
    column->addSpacing(10);
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(16);
    fields->setVerticalSpacing(12);
    m_recordALabel = new TN(QString(), 15, QFont::Normal, Theme::nearBlack, body);
    m_recordBLabel = new TN(QString(), 15, QFont::Normal, Theme::nearBlack, body);
    m_recordAField = recordField(QStringLiteral("recordA"));
    m_recordBField = recordField(QStringLiteral("recordB"));
    fields->addWidget(m_recordALabel, 0, 0);
    fields->addWidget(m_recordAField, 0, 1);
    fields->addWidget(m_recordBLabel, 1, 0);
    fields->addWidget(m_recordBField, 1, 1);
    fields->setColumnStretch(2, 1);
    column->addLayout(fields);
    column->addSpacing(16);

    m_messageLabel = makeMessageText(15, 2, body, m_message);
    column->addWidget(m_messageLabel);
    column->addSpacing(8);

    m_modify = new ColorButton(QString(), Theme::panelBlue, body);
    m_modify->setObjectName(QStringLiteral("modifyButton"));
    m_modify->setFixedSize(160, 44);
    m_modify->setTextSize(15);
    column->addWidget(m_modify, 0, Qt::AlignLeft);
    column->addStretch(1);

    // The write reads these members and not the fields, so each change has to be copied over at
    // once.
    connect(m_recordAField, &QLineEdit::textChanged, this, [this](const QString &text) { m_recordA = text; });
    connect(m_recordBField, &QLineEdit::textChanged, this, [this](const QString &text) { m_recordB = text; });
    connect(m_modify, &QPushButton::clicked, this, [this] { flashEEPROM(); });
    // Has to wait until m_modify and m_goneRow exist, because the notice guards the one and is
    // inserted into the other.
    followSelectedPort();
    return body;
}

// The channel label is set before the selector's caption, and the record labels before the fields'
// accessible names, because the latter are read back from the former.
void PointerEdit::retranslate()
{
    // The same title in every language.
    setTitle(Translations::text(QStringLiteral("pointer.title")));
    m_warning->setText(Translations::text(QStringLiteral("pointer.exp")));
    m_channelLabel->setText(Translations::text(QStringLiteral("main2.channel")));
    m_ports->setCaption(m_channelLabel->text());
    m_noPort->setText(Translations::text(QStringLiteral("pointer.noPort")));
    m_dataHeading->setText(Translations::text(QStringLiteral("pointer.Data")));
    m_recordALabel->setText(Translations::text(QStringLiteral("pointer.recordA")));
    m_recordBLabel->setText(Translations::text(QStringLiteral("pointer.recordB")));
    m_recordAField->setAccessibleName(m_recordALabel->text());
    m_recordBField->setAccessibleName(m_recordBLabel->text());
    m_modify->setLabel(Translations::text(QStringLiteral("pointer.modify")));
}

void PointerEdit::refresh()
{
    m_ports->setSelected(m_selectedPort);
    m_noPort->setVisible(m_arduinoPorts.isEmpty());
}

void PointerEdit::changeAddress(const QString &, const QString &port)
{
    m_selectedPort = port;
    followSelectedPort();
    refresh();
}

// Enabling Modify comes before the delete: a notice whose device is away has the button switched
// off, and once it is gone nothing would switch it on again for the new port.
void PointerEdit::followSelectedPort()
{
    // The record editor knows no model: any keypad back on the port will do.
    if (m_gone && m_gone->deviceAway())
        m_modify->setEnabled(true);
    // Deleting also takes the old notice out of the row's layout and clears the QPointer, so with
    // no port selected m_gone stays null.
    delete m_gone;
    if (m_selectedPort.isEmpty())
        return;
    m_gone = new DeviceGoneNotice(m_selectedPort, QString(), m_modify->parentWidget());
    m_gone->guard(m_modify);
    m_goneRow->addWidget(m_gone);
}

void PointerEdit::textUpdate(const QString &text, int seconds, bool failure)
{
    m_message->show(text, seconds * 1000, failure ? MessageLine::Tone::Failure : MessageLine::Tone::Calm);
}

QCoro::Task<void> PointerEdit::flashEEPROM()
{
    // No device port: the screen already says so, and nothing is sent.
    if (m_arduinoPorts.isEmpty())
        co_return;
    // The screen can be destroyed during either co_await. This pointer then turns null, and it is
    // tested after each wait before any member is touched.
    QPointer<PointerEdit> self(this);
    // Copies live in the coroutine, so the record sent is the one the question showed, even if the
    // fields or the port change meanwhile.
    const QString port = m_selectedPort;
    const QString recordA = m_recordA;
    const QString recordB = m_recordB;
    const RecordWrite::PortLister lister = m_listPorts;
    // A raw cell cannot be taken back: ask before a record the device would take is sent.
    if (RecordWrite::isRecordField(recordA) && RecordWrite::isRecordField(recordB)) {
        // Input that fails the check skips the question but still goes to write(), and the outcome
        // is shown as a message.
        const QString question =
            Translations::text(QStringLiteral("pointer.confirmModify"), RecordWrite::recordCommand(recordA, recordB));
        const std::optional<bool> confirmed = co_await DialogUtilsGeneral::showEditingDialog(this, question);
        // A dialog closed without an answer counts as no.
        if (!self || !confirmed.value_or(false))
            co_return;
    }
    const RecordWrite::Outcome outcome = co_await RecordWrite::write(port, recordA, recordB, lister);
    if (!self)
        co_return;
    // textUpdate() takes whole seconds: 3000 ms is passed as 3 and multiplied back to 3000 there.
    // Every outcome except Done is shown in the failure tone.
    textUpdate(RecordWrite::message(outcome), RecordWrite::shownMs(outcome) / 1000, outcome != RecordWrite::Outcome::Done);
}

} // namespace qv
