#pragma once

#include "macro/Macro.h"
#include "macro/MacroStore.h"
#include "macro/MacroTarget.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv {

class MacroPrompts;
class MessageLine;

// The state of one macro editor and every operation it offers: the macro folder's files, the
// command list with its selection, the macro's fields, the message line, and the slot writes.
// GUI-free: the screen renders it and redraws on changed(); tests drive it directly.
//
//   MacroEditorModel editor(port, "qv-kiro", layoutLabels);
//   editor.setPrompts(&dialogs);
//   co_await editor.addCommand("Write Key");     // asks for the key
//   co_await editor.flashMacro("2");             // processing() while it writes
class MacroEditorModel : public QObject
{
    Q_OBJECT
public:
    // `labels`: the settings screen's current label list (empty: the QWERTY list).
    // `userFolder`: where the "macro" folder lives (empty: the user folder).
    MacroEditorModel(QString portName, QString model, QStringList labels, QString userFolder = {},
                     QObject *parent = nullptr);
    ~MacroEditorModel() override;

    void setPrompts(MacroPrompts *prompts) { m_prompts = prompts; }

    const QString &portName() const { return m_portName; }
    const QString &model() const { return m_model; }
    const MacroTarget &target() const { return m_target; }
    const MacroStore &store() const { return m_store; }

    const QStringList &files() const { return m_files; }
    int selectedFile() const { return m_selectedFile; }
    const QStringList &kinds() const { return m_kinds; }
    const QStringList &commands() const { return m_macro.commands; }
    int selectedCommand() const { return m_selectedCommand; }
    const Macro &macro() const { return m_macro; }
    int iteration() const { return m_macro.iteration; }
    int macroMode() const { return m_macro.macroMode; }
    int writeKeyWait() const { return m_macro.writeKeyWait; }
    int addPosition() const { return m_addPosition; }
    int slotCount() const { return m_target.macroCount(); }
    bool hasReleaseWait() const { return m_target.hasReleaseWait(); }
    QString message() const;
    // The message line itself: its tone and whether it stays until dismissed.
    MessageLine *messageLine() const { return m_message; }
    bool processing() const { return m_processing; }

    // Files.
    void loadFiles();
    void selectFile(int index);
    void readMacroFile();
    void saveMacrofile();
    void saveMacrofile(int slot); // the slot's file, no checks, no message
    QCoro::Task<void> saveAsMacrofile();
    QCoro::Task<void> deleteMacrofile();

    // Commands.
    void selectCommand(int index);
    QCoro::Task<void> addCommand(QString kind);
    QCoro::Task<void> editCommand(int index);
    QCoro::Task<void> deleteCommand();
    // Dragged from row `from` and dropped before row `to` (0 .. count).
    void moveCommand(int from, int to);

    // Fields: values outside the limits are taken as they are; a write checks them.
    void setIteration(int iteration);
    void setWriteKeyWait(int wait);
    void changeIterationMode(const QString &name);
    void changeAddPosition(const QString &name);

    // Writes the macro into slot `slotText` ("1" ..) and keeps the slot's file.
    QCoro::Task<void> flashMacro(QString slotText);

    void textUpdate(const QString &text);
    // A failure: shown in the error colour and long enough to be read.
    void failureUpdate(const QString &text);

Q_SIGNALS:
    void changed();
    // How far a slot write got: `done` of `total` texts sent.
    void progress(int done, int total);

private:
    void setProcessing(bool processing);
    // Writes the macro to `name` and shows "saved", or the failure with its cause.
    bool saveTo(const QString &name);
    void place(const QString &command);
    QString waitTitle(const QString &kind) const;
    QString macroNumberTitle() const;

    QString m_portName;
    QString m_model;
    MacroTarget m_target;
    MacroStore m_store;
    MacroPrompts *m_prompts = nullptr;
    MessageLine *m_message;

    QStringList m_files;
    int m_selectedFile = -1;
    QStringList m_kinds;
    Macro m_macro;
    int m_selectedCommand = -1;
    int m_addPosition = 0;
    bool m_processing = false;
};

} // namespace qv
