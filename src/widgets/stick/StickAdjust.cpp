/*
 * Runs the stick's calibration from buttons and shows its live position while no run is going. A
 * click starts a coroutine that calls StickCalibration and puts the outcome in the message line;
 * the neutral and angle runs share calibrate(), which also covers the screen with the overlay,
 * while defaultSet() asks first. The monitor and these operations are kept apart by m_deviceWork:
 * beginDeviceWork() and endDeviceWork() must be called in pairs, and updateMonitor() lets the
 * monitor run only at zero. Positions flow from the monitor's signal through showPosition() to the
 * StickView and the text under it.
 */
#include "stick/StickAdjust.h"

#include "common/ColorButton.h"
#include "common/DeviceGoneNotice.h"
#include "common/DialogUtilsGeneral.h"
#include "common/MessageText.h"
#include "common/OverlayLoading.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "device/StickCalibration.h"
#include "device/StickMonitor.h"
#include "i18n/Translations.h"
#include "link/SerialOps.h"
#include "settings/MessageLine.h"
#include "stick/StickView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int ButtonWidth = 160;
constexpr int ButtonHeight = 44;

ColorButton *actionButton(const QString &objectName, const QColor &color)
{
    auto *button = new ColorButton(QString(), color);
    button->setObjectName(objectName);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setTextSize(15);
    return button;
}

QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    // The #name selector limits the border and background to this frame, so the labels and button
    // inside do not take them on.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 10px; }")
                             .arg(objectName, Theme::divider.name()));
    return frame;
}

} // namespace

// m_message must exist before buildBody(), which passes it to the message label, and the monitor
// before retranslate(), which reads its last position.
StickAdjust::StickAdjust(const QString &portName, const QString &modelId, QWidget *parent)
    : BaseFrame(parent)
    , m_portName(portName)
    , m_modelId(modelId)
    , m_message(new MessageLine(this))
    , m_monitor(new StickMonitor(portName, this))
{
    setObjectName(QStringLiteral("stickAdjust"));
    setContent(buildBody());
    DeviceGoneNotice *gone = DeviceGoneNotice::addTo(this, portName, modelId);
    // These three work on the device. The back button is left out so that the screen can still be
    // left when the device is gone.
    for (QWidget *control : {m_calibration, m_setAngle, m_setDefault})
        gone->guard(control);
    m_overlay = new OverlayLoading(this);
    connect(m_monitor, &StickMonitor::positionChanged, this, &StickAdjust::showPosition);
    showPosition(NoAnswer, NoAnswer);
    retranslate();
}

StickAdjust::~StickAdjust() = default;

QString StickAdjust::message() const
{
    return m_message->text();
}

QWidget *StickAdjust::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(40, 28, 40, 28);
    column->setSpacing(18);

    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    auto *blocks = new QVBoxLayout;
    blocks->setSpacing(18);
    m_calibration = actionButton(QStringLiteral("calibrationButton"), Theme::okGreen);
    m_setAngle = actionButton(QStringLiteral("setAngleButton"), Theme::okGreen);
    blocks->addWidget(buildBlock(QStringLiteral("neutralBlock"), m_neutralHeading, m_neutralText, m_calibration));
    blocks->addWidget(buildBlock(QStringLiteral("angleBlock"), m_angleHeading, m_angleText, m_setAngle));

    // Room for the longest message (three lines).
    m_messageLabel = makeMessageText(15, 3, body, m_message);
    blocks->addWidget(m_messageLabel);
    blocks->addStretch(1);
    row->addLayout(blocks, 1);
    row->addWidget(buildLiveView(), 0, Qt::AlignTop);
    column->addLayout(row);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(16);
    bottom->addStretch(1);
    m_setDefault = actionButton(QStringLiteral("setDefaultButton"), Theme::errorRed);
    m_back = actionButton(QStringLiteral("backHomeButton"), Theme::cancelGrey);
    bottom->addWidget(m_setDefault);
    bottom->addWidget(m_back);
    column->addLayout(bottom);

    connect(m_calibration, &QPushButton::clicked, this, [this] { neutralAdjust(); });
    connect(m_setAngle, &QPushButton::clicked, this, [this] { angleAdjust(); });
    connect(m_setDefault, &QPushButton::clicked, this, [this] { defaultSet(); });
    connect(m_back, &QPushButton::clicked, this, [this] { finish(); });
    return body;
}

// heading and text are references to the caller's pointers: the labels are created here and stored
// in the members passed in, whereas the button must already exist.
QWidget *StickAdjust::buildBlock(const QString &name, TN *&heading, TN *&text, ColorButton *button)
{
    QFrame *block = card(name);
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(24, 18, 24, 18);
    row->setSpacing(24);
    auto *words = new QVBoxLayout;
    words->setSpacing(6);
    heading = new TN(QString(), 18, QFont::DemiBold, Theme::nearBlack, block);
    text = new TN(QString(), 14, QFont::Normal, Theme::mutedText, block);
    text->setWordWrap(true);
    words->addWidget(heading);
    words->addWidget(text);
    row->addLayout(words, 1);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return block;
}

QWidget *StickAdjust::buildLiveView()
{
    QFrame *panel = card(QStringLiteral("liveView"));
    panel->setFixedWidth(280);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    m_liveCaption = new TN(QString(), 16, QFont::DemiBold, Theme::nearBlack, panel);
    m_liveCaption->setObjectName(QStringLiteral("liveCaption"));
    m_view = new StickView(panel);
    m_view->setFixedSize(220, 220);
    m_liveValues = new TN(QString(), 14, QFont::Medium, Theme::mutedText, panel);
    m_liveValues->setObjectName(QStringLiteral("liveValues"));
    column->addWidget(m_liveCaption, 0, Qt::AlignHCenter);
    column->addWidget(m_view, 0, Qt::AlignHCenter);
    column->addWidget(m_liveValues, 0, Qt::AlignHCenter);
    return panel;
}

void StickAdjust::retranslate()
{
    setTitle(Translations::text(QStringLiteral("stk.title")));
    m_neutralHeading->setText(Translations::text(QStringLiteral("stk.neutralAdjustment")));
    m_neutralText->setText(Translations::text(QStringLiteral("stk.removeFinger")));
    m_angleHeading->setText(Translations::text(QStringLiteral("stk.angleAdjustment")));
    m_angleText->setText(Translations::text(QStringLiteral("stk.inputFwd")));
    m_calibration->setLabel(Translations::text(QStringLiteral("stk.calibration")));
    m_setAngle->setLabel(Translations::text(QStringLiteral("stk.setAngle")));
    m_setDefault->setLabel(Translations::text(QStringLiteral("stk.setDefault")));
    m_back->setLabel(Translations::text(QStringLiteral("backHome")));
    m_liveCaption->setText(Translations::text(QStringLiteral("stk.livePosition")));
    // The line under the view holds translated text when there is no reading, so the last position
    // is shown again in the new language.
    showPosition(m_monitor->x(), m_monitor->y());
}

void StickAdjust::showEvent(QShowEvent *event)
{
    BaseFrame::showEvent(event);
    updateMonitor();
}

// After a hide() isVisible() is already false when this event comes, so the shared test in
// updateMonitor() stops the sampling.
void StickAdjust::hideEvent(QHideEvent *event)
{
    BaseFrame::hideEvent(event);
    updateMonitor();
}

// The monitor's state is worked out afresh from three conditions, so the callers need not know
// about each other: a show event during device work does not start the sampling.
void StickAdjust::updateMonitor()
{
    m_monitor->setRunning(isVisible() && m_deviceWork == 0 && !isFinished());
}

// A count, not a flag, so overlapping work is handled: with two pieces begun, the first end brings
// 2 to 1 and the monitor keeps resting until the second brings it to 0.
void StickAdjust::beginDeviceWork()
{
    ++m_deviceWork;
    updateMonitor();
}

void StickAdjust::endDeviceWork()
{
    --m_deviceWork;
    updateMonitor();
}

void StickAdjust::showPosition(int x, int y)
{
    m_view->setPosition(x, y);
    if (x == NoAnswer || y == NoAnswer)
        m_liveValues->setText(Translations::text(QStringLiteral("stk.noReading")));
    else
        m_liveValues->setText(QStringLiteral("X %1    Y %2").arg(x).arg(y));
}

void StickAdjust::setBusy(bool busy)
{
    m_busy = busy;
    // Cleared at both ends of a run, so a new one does not open with the last one's figures.
    m_overlay->setProgress(0, 0);
    m_overlay->setLoading(busy);
}

void StickAdjust::textUpdate(const QString &text, bool failure)
{
    if (failure)
        m_message->showFailure(text);
    else
        m_message->show(text);
}

QCoro::Task<void> StickAdjust::neutralAdjust()
{
    co_await calibrate(Run::Neutral);
}

QCoro::Task<void> StickAdjust::angleAdjust()
{
    co_await calibrate(Run::Angle);
}

// Both runs differ only in the StickCalibration call. The screen is blocked and the monitor
// stopped before it and released after it; if the screen goes away meanwhile, there is nothing
// left to release.
QCoro::Task<void> StickAdjust::calibrate(Run run)
{
    // The overlay keeps a second run from starting; a direct call while busy is refused too.
    if (m_busy)
        co_return;
    QPointer<StickAdjust> self(this);
    setBusy(true);
    beginDeviceWork();
    StickRunHooks hooks;
    // The hooks hold the QPointer by value and may be called after the screen is destroyed;
    // progress is then dropped and stopRequested answers true.
    hooks.progress = [self](int done, int total) {
        if (self)
            self->m_overlay->setProgress(done, total);
    };
    // Closing the screen ends the sampling; nothing is written then.
    hooks.stopRequested = [self] { return !self || self->isFinished(); };
    // Local copies stay valid in the coroutine's frame even if the screen and its members are
    // destroyed during the run.
    const QString port = m_portName;
    const QString model = m_modelId;
    StickResult result;
    if (run == Run::Neutral)
        result = co_await StickCalibration::neutral(port, model, hooks);
    else
        result = co_await StickCalibration::angle(port, model, hooks);
    if (!self)
        co_return;
    setBusy(false);
    endDeviceWork();
    // A stopped run says nothing; of the other outcomes, only Applied is not shown as a failure.
    if (result.outcome != StickOutcome::Stopped)
        textUpdate(result.message(), result.outcome != StickOutcome::Applied);
}

QCoro::Task<void> StickAdjust::defaultSet()
{
    QPointer<StickAdjust> self(this);
    // The default replaces the calibration on the device: ask before anything is sent. The live
    // view rests while the question is open.
    beginDeviceWork();
    const std::optional<bool> confirmed =
        co_await DialogUtilsGeneral::showEditingDialog(this, Translations::text(QStringLiteral("stk.confirmDefault")));
    if (!self)
        co_return;
    // No answer at all counts as a refusal. The work begun above must be ended here too, or the
    // live view would stay still for good.
    if (!confirmed.value_or(false)) {
        endDeviceWork();
        co_return;
    }
    const QString port = m_portName;
    const QString model = m_modelId;
    const StickResult result = co_await StickCalibration::defaults(port, model);
    if (!self)
        co_return;
    endDeviceWork();
    textUpdate(result.message(), result.outcome != StickOutcome::Applied);
}

} // namespace qv
