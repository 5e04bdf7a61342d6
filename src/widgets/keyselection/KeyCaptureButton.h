#pragma once

#include <QPushButton>

namespace qv {

// The "Press a key" button. Pressed, it waits for the next key typed on the computer's keyboard
// and hands over that key press with the modifiers held. A modifier pressed first is waited
// past ("Ctrl", then "a" is Ctrl+a); a modifier let go with nothing else pressed is itself the
// key. While it waits every key press goes to it, shortcuts and Tab included; a click on it
// again, or focus leaving it, stops waiting.
class KeyCaptureButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KeyCaptureButton(QWidget *parent = nullptr);

    bool isWaiting() const { return m_waiting; }
    void startWaiting();
    void stopWaiting();

Q_SIGNALS:
    void waitingChanged(bool waiting);
    // qtKey, nativeScanCode, modifiers and text of the key.
    void captured(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers, const QString &text);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_waiting = false;
    // A modifier pressed while waiting, taken as the key if it is let go alone.
    int m_pendingKey = 0;
    quint32 m_pendingScanCode = 0;
};

} // namespace qv
