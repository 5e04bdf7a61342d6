/*
 * Shows the device on one port as a card, identifies it, and leads on to its settings or its
 * firmware update. The constructor builds the row of icon, text lines and button and queues
 * deviceConfirm(), which waits for the identification run and stores what it found. redraw() turns
 * the stored identity, error key and running flag into what is shown and spoken, so it has to
 * follow a change to any of them. Mouse, keyboard and screen reader all end in activate(), which
 * decides whether the settings screen may open.
 */
#include "home/DeviceCheck.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/Picture.h"
#include "common/BaseFrame.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "device/DeviceSetting.h"
#include "firmware/FirmUpdate.h"
#include "catalog/ModelCatalog.h"
#include "i18n/Translations.h"
#include "link/PortStatus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

const QColor titleGrey{0x42, 0x42, 0x42};
const QColor updateOrange{0xF5, 0x7C, 0x00};
const QColor portGrey{0x75, 0x75, 0x75};
const QColor updateButtonRed{0xEF, 0x6C, 0x6C};

constexpr int iconSize = 100;

// To a screen reader the card is one button that opens the device, not a picture and labels.
class CardAccessible : public QAccessibleWidget
{
public:
    explicit CardAccessible(DeviceCheck *card)
        : QAccessibleWidget(card, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        // The press action comes first, ahead of the ones QAccessibleWidget already offers, which
        // stay available.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<DeviceCheck *>(widget())->activate();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Qt passes the class name from the meta-object, namespace included, so renaming the class or its
// namespace means changing the string here too. Returning null for everything else lets Qt carry
// on to its other ways of making an interface.
QAccessibleInterface *cardAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("qv::DeviceCheck") && object && object->isWidgetType())
        return new CardAccessible(static_cast<DeviceCheck *>(object));
    return nullptr;
}

// Builds the catalogue key from the variant: "LH" becomes "lh", then "access.variantLh". An empty
// or unlisted variant gets the unknown wording, so a new variant needs an entry in the list as
// well as in the catalogue.
QString variantWords(const QString &variant)
{
    static const QStringList known{QStringLiteral("std"), QStringLiteral("flip"), QStringLiteral("lh"),
                                   QStringLiteral("rh")};
    const QString v = variant.toLower();
    if (!known.contains(v))
        return Translations::text(QStringLiteral("access.variantUnknown"));
    return Translations::text(QStringLiteral("access.variant") + v.left(1).toUpper() + v.mid(1));
}

} // namespace

DeviceCheck::DeviceCheck(const QString &portName, QWidget *parent)
    : QFrame(parent)
    , m_portName(portName)
    , m_identification(std::make_unique<DeviceIdentification>(portName))
{
    setObjectName(QStringLiteral("deviceCheck"));
    // The rule selects by object name because QLabel is a QFrame too: a plain QFrame selector
    // would put the border around the labels inside the card as well.
    setStyleSheet(QStringLiteral("#deviceCheck { background: white; border: 1px solid %1;"
                                 " border-radius: 10px; }")
                      .arg(Theme::divider.name()));
    setCursor(Qt::PointingHandCursor);
    // A button to the keyboard too; its Firmware Update button is a stop of its own.
    setFocusPolicy(Qt::StrongFocus);
    // The static's initialiser runs once per process, so the factory is installed with the first
    // card and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(cardAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 24, 12);
    row->setSpacing(20);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("deviceIcon"));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_title = new TN(QString(), 16, QFont::Medium, titleGrey, this);
    m_title->setObjectName(QStringLiteral("deviceTitle"));
    m_latest = new TN(QString(), 12, QFont::Normal, updateOrange, this);
    m_latest->setObjectName(QStringLiteral("latestFirmware"));
    m_latest->setWordWrap(true);
    m_error = new TN(QString(), 12, QFont::Normal, Theme::errorRed, this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    m_port = new TN(portName, 12, QFont::Normal, portGrey, this);
    m_port->setObjectName(QStringLiteral("portName"));
    // The stretches above and below keep the text lines vertically centred, however many of them
    // redraw() leaves visible.
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_latest);
    column->addWidget(m_error);
    column->addWidget(m_port);
    column->addStretch(1);
    // The stretch factor gives the spare width to the text, which keeps the button at the right
    // edge.
    row->addLayout(column, 1);

    m_update = new ColorButton(QString(), updateButtonRed, this);
    m_update->setObjectName(QStringLiteral("firmwareUpdateButton"));
    m_update->setFixedSize(150, 35);
    connect(m_update, &QPushButton::clicked, this, &DeviceCheck::openFirmwareUpdate);
    row->addWidget(m_update, 0, Qt::AlignVCenter);

    redraw();
    // Begins once the home screen has placed the card.
    QTimer::singleShot(0, this, [this] { m_run = deviceConfirm(); });
}

DeviceCheck::~DeviceCheck()
{
    // Ends the run at its next step; it never exchanges with the port again.
    m_identification->stop();
}

QCoro::Task<void> DeviceCheck::deviceConfirm()
{
    // The card can be deleted while the run is awaited. This guard lives in the coroutine itself,
    // so it can still be tested afterwards, and no member may be touched before that test.
    QPointer<DeviceCheck> self(this);
    const IdentificationOutcome outcome = co_await m_identification->deviceConfirm();
    if (!self || outcome == IdentificationOutcome::Stopped)
        co_return;
    m_running = false;
    m_identity = m_identification->identity();
    // A port this user may not open is not a silent device: say how to get access instead.
    m_unanswered = outcome == IdentificationOutcome::Silent;
    // Silence is judged before the model, since a device that did not answer has no model to call
    // unknown. A known model leaves the error key as it was.
    if (m_unanswered)
        m_errorKey = lastPortError(m_identification->portName()).kind == LinkError::Kind::PermissionDenied
                         ? QStringLiteral("main.noPermission")
                         : QStringLiteral("main.noAnswer");
    else if (!m_identity.knownModel)
        m_errorKey = QStringLiteral("main.unknownModel");
    redraw();
    // Sent last, so that listeners find the card already up to date. A stopped run returns earlier
    // and never sends it.
    Q_EMIT loadingFinished();
}

QString DeviceCheck::errorMessage() const
{
    return m_errorKey.isEmpty() ? QString() : Translations::text(m_errorKey);
}

// Keeps the catalogue key and not the translated text, so the message changes language with the
// rest of the card.
void DeviceCheck::updateErrMessage(const QString &flatKey)
{
    m_errorKey = flatKey;
    redraw();
}

// Rebuilds everything from the stored state, so it can be called at any time and repeatedly. For
// example, model id "ab1", variant "lh" and version "1.2" give the title "AB1-(LH) ver.1.2".
void DeviceCheck::redraw()
{
    // Scaled for the screen's pixels and marked with its ratio: a pixmap of device pixels shown
    // as logical ones would be drawn twice as large at a scale factor of 2, cut to its top left.
    const QSize box(iconSize, iconSize);
    QPixmap icon = Picture::fitted(QStringLiteral(":/") + m_identity.iconPath, box, devicePixelRatioF());
    if (icon.isNull()) // a model without an icon of its own
        icon = Picture::fitted(QStringLiteral(":/asset/img/no_image.png"), box, devicePixelRatioF());
    m_icon->setPixmap(icon);
    // A run that ended without a model id has nothing to fill "-() ver." with.
    if (!m_running && m_identity.modelId.isEmpty())
        m_title->setText(Translations::text(QStringLiteral("main.unidentified")));
    else
        m_title->setText(m_identity.modelId.toUpper() + QStringLiteral("-(") + m_identity.variant.toUpper()
                         + QStringLiteral(") ver.") + m_identity.version);
    m_latest->setText(Translations::text(QStringLiteral("main.latestFirmware"), m_identity.latestVersion));
    m_latest->setVisible(m_identity.needsUpdate);
    m_error->setText(errorMessage());
    m_error->setVisible(!m_errorKey.isEmpty());
    m_update->setLabel(Translations::text(QStringLiteral("main2.firmwareUpdate")));
    m_update->setVisible(m_identity.needsUpdate);
    // Reads the text back from the label, so it has to come after the label was filled above.
    m_update->setAccessibleDescription(m_latest->text());
    const QString name = spokenName();
    // Assistive tools are told only when the name really differs; a redraw that changes nothing
    // else stays quiet.
    if (name != accessibleName()) {
        setAccessibleName(name);
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // An error takes the place of the update notice, so only one of the two is read out.
    QString description = m_identity.needsUpdate ? m_latest->text() : QString();
    if (!m_errorKey.isEmpty())
        description = errorMessage();
    setAccessibleDescription(description);
}

// Joins model, variant, firmware, port and state with commas. Without a model id the variant and
// firmware are left out; while identification still runs, that leaves just the port and the
// identifying text.
QString DeviceCheck::spokenName() const
{
    QStringList parts;
    // The catalogue is asked only for a known model, and a null result falls through to the
    // upper-cased id.
    const ModelDescription *model = m_identity.knownModel ? ModelCatalog::find(m_identity.modelId) : nullptr;
    if (model)
        parts << QStringLiteral("QV-") + model->name;
    else if (!m_identity.modelId.isEmpty())
        parts << m_identity.modelId.toUpper();
    else if (!m_running)
        parts << Translations::text(QStringLiteral("main.unidentified"));
    if (!m_identity.modelId.isEmpty()) {
        parts << variantWords(m_identity.variant);
        if (!m_identity.version.isEmpty())
            parts << Translations::text(QStringLiteral("access.firmware"), m_identity.version);
    }
    parts << m_portName;
    // Running is tested first because the identity is not final until the run ends. The tests
    // after it match those in activate(), so the spoken state agrees with what a press does;
    // change both together.
    if (m_running)
        parts << Translations::text(QStringLiteral("access.identifying"));
    else if (m_unanswered || (!m_identity.modelId.isEmpty() && !m_identity.knownModel))
        parts << Translations::text(QStringLiteral("access.notUsable"));
    else if (!m_identity.usable)
        parts << Translations::text(QStringLiteral("access.needsUpdate"));
    else
        parts << Translations::text(QStringLiteral("access.usable"));
    return parts.join(QStringLiteral(", "));
}

void DeviceCheck::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release and only inside the card, so a press can be called off by dragging away
    // before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QFrame::mouseReleaseEvent(event);
}

void DeviceCheck::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key sends repeats, and each would activate the card again and could open another
        // settings screen. Repeats are still accepted below, so they do not travel on to the
        // parent.
        if (!event->isAutoRepeat())
            activate();
        event->accept();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void DeviceCheck::changeEvent(QEvent *event)
{
    // The labels hold finished text, so a new language shows only after they are filled again.
    if (event->type() == QEvent::LanguageChange)
        redraw();
    QFrame::changeEvent(event);
}

void DeviceCheck::activate()
{
    // Nothing to open for a device that named no known model or never answered: its red line
    // already says why, and "update the firmware" would send the user the wrong way.
    if (m_unanswered || (!m_identity.modelId.isEmpty() && !m_identity.knownModel))
        return;
    // The device stays on the home screen, and its card gives the reason in the error line.
    if (!m_identity.usable) {
        updateErrMessage(QStringLiteral("main.needUpdate"));
        return;
    }
    // A card that is not inside a screen stack gets null here, and the press then does nothing.
    if (ScreenStack *stack = ScreenStack::of(this))
        stack->open(new DeviceSetting(m_identity.modelId, m_identity.variant, m_portName));
}

// Does not look at whether the device is usable, so a device whose settings are refused can still
// be updated. The version is handed over before the screen opens, because the screen knows only
// what its opener tells it until an update has finished.
void DeviceCheck::openFirmwareUpdate()
{
    if (ScreenStack *stack = ScreenStack::of(this)) {
        auto *screen = new FirmUpdate(m_portName, m_identity.modelId);
        screen->setDeviceVersion(m_identity.version);
        stack->open(screen);
    }
}

} // namespace qv
