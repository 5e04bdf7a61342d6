#pragma once

#include "catalog/ScreenLayout.h"
#include "common/OverlayLoading.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;

namespace qv {

class DeviceView;
class KeyButton;
class ModePanels;

class ParamPanels;
class PresetBlock;
class ScreenPrompts;
class SettingsModel;
struct ModelDescription;
class TN;

// The settings screen of one model (TarnView ... RavoView are this screen built from their
// model's ScreenLayout). Left: the device picture, the presets and the Device Menu. Right: the
// parameter panels, the key rows, the row of side columns and mode panels, the last key row and
// the red message line. Where the window is narrow the key buttons narrow (KeyButton); where it
// is wide both columns stay together in the middle. It shows the SettingsModel's state and redraws on every change; a busy
// model covers the screen with the overlay, with the model's progress in it.
class ModelSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    ModelSettingsScreen(const ModelDescription &model, const ScreenLayout &layout, const QString &variant,
                        const QString &portName, QWidget *parent = nullptr);
    ~ModelSettingsScreen() override;

    SettingsModel *settings() const { return m_settings; }
    const ScreenLayout &layout() const { return m_layout; }
    QString variant() const { return m_variant; }
    // The busy overlay goes on `host` (the frame around this screen), so it covers the frame.
    void setOverlayHost(QWidget *host);
    OverlayLoading *overlay() const { return m_overlay; }
    // Every key button of a slot (P1 stands in more than one mode panel).
    QList<KeyButton *> keyButtons(const QString &slot) const;
    ModePanels *modePanels() const { return m_modePanels; }
    // The red message line: under the key rows until the frame takes it (BaseFrame::setFooter)
    // to keep it in sight however far the screen is scrolled.
    TN *messageLine() const { return m_message; }

    // A key button was pressed: key selection, then the write of what was chosen.
    QCoro::Task<void> pressKey(QString slot);
    // A Device Menu button.
    void runMenu(DeviceMenuAction action);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildLeftColumn();
    QWidget *buildDeviceMenu();
    QWidget *buildHistoryRow();
    void stepHistory(bool back);
    QWidget *buildRightColumn();
    QWidget *buildMainRows();
    QWidget *buildSideRow();
    QWidget *buildLastRow();
    QWidget *buildUnreadNotice();
    KeyButton *makeKey(const QString &slot, KeyColor color, int height, QWidget *parent);
    void refresh();
    // The notice above the panels: not read, or the device disconnected.
    void showNotice();
    void showProgress(int done, int total);
    void retranslate();

    const ScreenLayout &m_layout;
    QString m_variant;
    SettingsModel *m_settings;
    std::unique_ptr<ScreenPrompts> m_prompts;
    QPointer<OverlayLoading> m_overlay;

    PresetBlock *m_presets = nullptr;
    ParamPanels *m_params = nullptr;
    ModePanels *m_modePanels = nullptr;
    QList<KeyButton *> m_keys;
    QList<QWidget *> m_stickPictures; // under Up and Down, shown in Pad mode
    QList<QPair<DeviceMenuAction, class ColorButton *>> m_menuButtons;
    TN *m_menuHeading = nullptr;
    class ColorButton *m_undo = nullptr;
    class ColorButton *m_redo = nullptr;
    TN *m_message = nullptr;
    QWidget *m_unread = nullptr; // the notice and "Read again", while readFailed()
    TN *m_unreadText = nullptr;
    class ColorButton *m_readAgain = nullptr;
};

} // namespace qv
