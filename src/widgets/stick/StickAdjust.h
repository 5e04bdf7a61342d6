#pragma once

#include "common/BaseFrame.h"

#include <QCoroTask>
#include <QString>

namespace qv {

class ColorButton;
class MessageLine;
class OverlayLoading;
class StickMonitor;
class StickView;
class TN;

// The stick adjustment screen of the Device Menu (Tarn, Kiro, Ravo): the neutral calibration,
// the forward angle, the return to defaults, and, while nothing runs, the stick's live position.
// The runs themselves are StickCalibration's; this screen shows their progress and message.
class StickAdjust : public BaseFrame
{
    Q_OBJECT
public:
    StickAdjust(const QString &portName, const QString &modelId, QWidget *parent = nullptr);
    ~StickAdjust() override;

    QString portName() const { return m_portName; }
    QString modelId() const { return m_modelId; }
    bool busy() const { return m_busy; }
    QString message() const;
    StickMonitor *monitor() const { return m_monitor; }

    // The Calibration, Set Angle and Set default buttons.
    QCoro::Task<void> neutralAdjust();
    QCoro::Task<void> angleAdjust();
    QCoro::Task<void> defaultSet();
    // Shows a text in the message line for 5 s.
    void textUpdate(const QString &text, bool failure = false);

protected:
    void retranslate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Run { Neutral, Angle };

    QWidget *buildBody();
    QWidget *buildBlock(const QString &name, TN *&heading, TN *&text, ColorButton *button);
    QWidget *buildLiveView();
    QCoro::Task<void> calibrate(Run run);
    void setBusy(bool busy);
    // Device work of this screen holds the live view; it samples again when all has ended.
    void beginDeviceWork();
    void endDeviceWork();
    void updateMonitor();
    void showPosition(int x, int y);

    QString m_portName;
    QString m_modelId;
    bool m_busy = false;
    int m_deviceWork = 0;

    MessageLine *m_message = nullptr;
    StickMonitor *m_monitor = nullptr;
    OverlayLoading *m_overlay = nullptr;

    TN *m_neutralHeading = nullptr;
    TN *m_neutralText = nullptr;
    TN *m_angleHeading = nullptr;
    TN *m_angleText = nullptr;
    TN *m_liveCaption = nullptr;
    TN *m_liveValues = nullptr;
    TN *m_messageLabel = nullptr;
    StickView *m_view = nullptr;
    ColorButton *m_calibration = nullptr;
    ColorButton *m_setAngle = nullptr;
    ColorButton *m_setDefault = nullptr;
    ColorButton *m_back = nullptr;
};

} // namespace qv
