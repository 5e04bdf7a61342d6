#pragma once

#include <QWidget>

class QListWidget;

namespace qv {

class ColorButton;
class SettingsModel;
class TN;

// The preset block of a settings screen: the list of the model's preset files (a tap selects,
// a double tap loads) and Save, Save as and Delete.
class PresetBlock : public QWidget
{
    Q_OBJECT
public:
    PresetBlock(SettingsModel *model, QWidget *parent = nullptr);

    void refresh();
    void retranslate();
    QListWidget *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load(int row);
    void showOrigin();

    SettingsModel *m_model;
    TN *m_heading;
    TN *m_hint;
    TN *m_origin; // the preset the shown channel came from, and whether it still matches
    QListWidget *m_list;
    ColorButton *m_save;
    ColorButton *m_saveAs;
    ColorButton *m_delete;
};

} // namespace qv
