#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace qv {

// Carries the values of a control that changes faster than the device takes them (a dragged
// slider, a field typed into): at most one write is in flight, and while it runs only the newest
// value waits; it is written next. So writes never overlap and the last value always arrives.
class LatestValueWriter : public QObject
{
    Q_OBJECT
public:
    using Write = std::function<QCoro::Task<void>(int value)>;

    explicit LatestValueWriter(Write write, QObject *parent = nullptr);

    // Resumes once this value, or a newer one that replaced it, has been written.
    QCoro::Task<void> submit(int value);

    bool isWriting() const { return m_writing; }

Q_SIGNALS:
    void drained();

private:
    Write m_write;
    std::optional<int> m_pending;
    bool m_writing = false;
};

} // namespace qv
