#pragma once

#include "device/DeviceIdentification.h"

#include <QCoroTask>
#include <QFrame>
#include <QString>

#include <memory>

class QLabel;

namespace qv {

class ColorButton;
class TN;

// The identification card of one candidate port on the home screen. As soon as it exists it
// identifies the device behind its port (model, version, build variant, newest firmware),
// then offers the device screen on a tap and, when newer firmware exists, a "Firmware Update"
// button. A card dropped by a refresh stops its run and never touches its port again.
class DeviceCheck : public QFrame
{
    Q_OBJECT
public:
    explicit DeviceCheck(const QString &portName, QWidget *parent = nullptr);
    ~DeviceCheck() override;

    QString portName() const { return m_portName; }
    // What the run found so far (shown once the run has ended).
    const DeviceIdentity &identity() const { return m_identity; }
    // True from creation until the identification has ended (or was stopped).
    bool isRunning() const { return m_running; }
    // The red line under the title in the current language; "" when none.
    QString errorMessage() const;

    // Sets the red line to the catalogue entry `flatKey` and redraws.
    void updateErrMessage(const QString &flatKey);

    // What a screen reader says for the card: "QV-Kiro, standard build, firmware 31,
    // /dev/ttyACM0, usable", in the current language.
    QString spokenName() const;
    // A tap, a click, Enter or Space: the device's screen, or the reason there is none.
    void activate();

Q_SIGNALS:
    // The card's run has ended; the home screen takes its loading overlay away.
    void loadingFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> deviceConfirm();
    void redraw();
    void openFirmwareUpdate();

    QString m_portName;
    std::unique_ptr<DeviceIdentification> m_identification;
    DeviceIdentity m_identity;
    QString m_errorKey;
    bool m_running = true; // from creation until the run has ended
    bool m_unanswered = false; // the run ended without answers (silent, or the port refused)
    QCoro::Task<void> m_run;

    QLabel *m_icon = nullptr;
    TN *m_title = nullptr;
    TN *m_latest = nullptr;
    TN *m_error = nullptr;
    TN *m_port = nullptr;
    ColorButton *m_update = nullptr;
};

} // namespace qv
