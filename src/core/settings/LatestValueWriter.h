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
    // True when the value was written.
    using Write = std::function<QCoro::Task<bool>(int value)>;

    explicit LatestValueWriter(Write write, QObject *parent = nullptr);

    // Resumes once this value, or a newer one that replaced it, has been written; true when that
    // write succeeded.
    QCoro::Task<bool> submit(int value);

    bool isWriting() const { return m_writing; }

Q_SIGNALS:
    void drained();

private:
    Write m_write;
    std::optional<int> m_pending;
    bool m_writing = false;
    bool m_lastWritten = false; // how the last write of a run went, for those who waited on it
};

} // namespace qv
