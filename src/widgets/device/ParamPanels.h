#pragma once

#include "catalog/ScreenLayout.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QSlider;

namespace qv {

class DropdownItem;
class SettingsModel;
class TN;

// The parameter strips above the key rows, built from the model's ScreenLayout: labelled
// drop-downs, and on Ravo the colour sliders and the release time field. Each control writes
// through the settings model; refresh() shows what params holds. The strips stand side by side,
// and one under another where the window is too narrow for that.
class ParamPanels : public QWidget
{
    Q_OBJECT
public:
    ParamPanels(const ScreenLayout &layout, SettingsModel *model, QWidget *parent = nullptr);

    void refresh();
    void retranslate();

private:
    struct Dropdown
    {
        PanelControl control;
        QString paramKey; // what params and choices() call it
        DropdownItem *item;
    };
    struct Caption
    {
        const char *textKey;
        TN *label;
        DropdownItem *dropdown; // the drop-down it names, if it names one
    };

    QWidget *buildPanel(const ParamPanel &panel);
    QWidget *buildControl(PanelControl control);
    QWidget *labelled(const char *textKey, QWidget *control);
    QWidget *buildDropdown(PanelControl control);
    QWidget *buildSliders();
    QWidget *buildReleaseTime();
    void runHandler(PanelControl control, const QString &key, const QString &entry);

    SettingsModel *m_model;
    QList<Dropdown> m_dropdowns;
    QList<Caption> m_captions;
    QList<QSlider *> m_sliders; // red, green, blue
    QList<TN *> m_sliderValues;
    QLineEdit *m_releaseTime = nullptr;
};

} // namespace qv
