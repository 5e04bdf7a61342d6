#pragma once

#include "common/BaseFrame.h"
#include "macro/MacroPrompts.h"

#include <QCoroTask>
#include <QMap>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QGridLayout;

namespace qv {

class DropdownItem;
class MacroEditorModel;
class OverlayLoading;
class TN;

// The macro editor: composes a macro, keeps it in the model's macro folder and writes it into
// one of the device's macro slots. Four columns: files, command kinds, the macro's commands,
// and its fields with the slot buttons. The state and every operation live in
// MacroEditorModel; this screen shows it and answers its questions with the tool's dialogs and
// the key selection screen.
//
//   stack->open(new MacroEditor(portName, "qv-kiro"));                   // the QWERTY labels
//   stack->open(new MacroEditor(portName, model, layoutLabels, params));  // a settings screen's
class MacroEditor : public BaseFrame, private MacroPrompts
{
    Q_OBJECT
public:
    // `labels` and `params` as the settings screen holds them ("keyboard", "keyboardLength");
    // left empty, the QWERTY list of the model's code space.
    MacroEditor(const QString &portName, const QString &model, const QStringList &labels = {},
                const QMap<QString, int> &params = {}, QWidget *parent = nullptr);
    ~MacroEditor() override;

    MacroEditorModel *editor() const { return m_editor; }

protected:
    void retranslate() override;

private:
    QWidget *buildBody();
    QWidget *buildFilesColumn();
    QWidget *buildKindsColumn();
    QWidget *buildCommandsColumn();
    QWidget *buildSettingsColumn();
    void refresh();
    void onIterationEdited(const QString &text);
    void onReleaseWaitEdited(const QString &text);

    QCoro::Task<bool> confirm(QString message) override;
    QCoro::Task<std::optional<QString>> askText(QString title, QString startText) override;
    QCoro::Task<std::optional<QString>> pickKey(QString current) override;

    QStringList m_labels;
    QMap<QString, int> m_params;
    MacroEditorModel *m_editor;

    QList<TN *> m_headings;          // each with its catalogue key as property "textKey"
    QList<QPushButton *> m_textButtons;
    QListWidget *m_files = nullptr;
    QListWidget *m_kinds = nullptr;
    QListWidget *m_commands = nullptr;
    DropdownItem *m_position = nullptr;
    DropdownItem *m_mode = nullptr;
    TN *m_commandCount = nullptr;
    QLineEdit *m_iteration = nullptr;
    int m_shownIteration = 0; // the editor's iteration the field last showed
    TN *m_iterationError = nullptr;
    QWidget *m_releaseWaitRow = nullptr;
    QLineEdit *m_releaseWait = nullptr;
    TN *m_releaseWaitError = nullptr;
    TN *m_messageLabel = nullptr;
    OverlayLoading *m_overlay = nullptr;
};

} // namespace qv
