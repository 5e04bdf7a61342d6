#pragma once

#include "catalog/ScreenLayout.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QSlider;

namespace qv {

class DropdownItem;
class KeyButton;
class SettingsModel;
class TN;

// The panels that follow the mode: Game/Work (the stick's key buttons and four sensitivities),
// Mouse (speed, rotation, P1 and two sensitivities) and Pad (stick emulation, rotation, P1 and
// four sensitivities). All three pairs are built once; refresh() shows the pair params["mode"]
// chooses, so focus and scroll position survive a mode change.
class ModePanels : public QWidget
{
    Q_OBJECT
public:
    using KeyMaker = std::function<KeyButton *(const QString &slot, QWidget *parent)>;

    ModePanels(const ModePanelContent &content, SettingsModel *model, KeyMaker makeKey, QWidget *parent = nullptr);

    void refresh();
    void retranslate();
    // The pair on show.
    ModePanelSet shown() const { return m_shown; }

private:
    struct Heading
    {
        const char *textKey;
        TN *label;
    };

    QWidget *pair(QWidget *mode, QWidget *sense);
    QWidget *buildGameWork();
    QWidget *buildMouse();
    QWidget *buildPad();
    QWidget *buildSense(const QStringList &captions);
    TN *heading(const char *textKey, QWidget *parent);
    QCheckBox *rotationBox(QWidget *parent);
    DropdownItem *senseSelector(const QString &key, QWidget *parent);

    ModePanelContent m_content;
    SettingsModel *m_model;
    KeyMaker m_makeKey;
    ModePanelSet m_shown = ModePanelSet::GameWork;

    QWidget *m_gameWork = nullptr;
    QWidget *m_mouse = nullptr;
    QWidget *m_pad = nullptr;
    QList<Heading> m_headings;
    QList<DropdownItem *> m_selectors; // sensitivities and the stick emulation
    // What each selector sets, for a screen reader: a catalogue entry, or a fixed axis ("X").
    struct SelectorCaption
    {
        DropdownItem *selector;
        QString textKey;
        QString fixed;
    };
    QList<SelectorCaption> m_selectorCaptions;
    QList<QCheckBox *> m_rotation;
    QSlider *m_mouseSpeed = nullptr;
    TN *m_mouseSpeedValue = nullptr;
};

} // namespace qv
