#pragma once

#include "SimOptions.h"
#include "SimResponder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace qv::sim {

// Serves one simulated device on a pseudo-terminal until it is killed (or vanishes on purpose).
class PtyServer
{
public:
    PtyServer(SimOptions options, SimResponder &responder);
    ~PtyServer();

    // Creates the pseudo-terminal; false with `error` set on failure.
    bool open(QString *error);
    QString portName() const { return m_portName; }
    // Runs the loop; returns the exit status.
    int run();

private:
    using Clock = std::chrono::steady_clock;
    struct Pending
    {
        Clock::time_point due;
        QByteArray bytes;
    };
    // One read of the master in packet mode (a status byte, then any data) and when it came.
    struct Arrival
    {
        Clock::time_point at;
        Clock::time_point since; // the line was last seen empty then: the bytes came in between
        QByteArray packet;
    };

    void readLoop();
    void stopReader();
    void takeArrivals();
    void arrived(const Arrival &arrival);
    void takeCommands(bool idle, Clock::time_point at);
    void handleCommand(const QString &command, Clock::time_point endedAt);
    void noteAnswer(Clock::time_point at);
    void schedule(const QByteArray &reply, bool dump);
    void sendDue();
    void cancelReplies();
    void logCommand(const QString &command);
    void vanish();
    void waitUntilRead(int limitMs);
    Clock::duration byteTime() const;
    int pollTimeoutMs() const;

    SimOptions m_options;
    SimResponder &m_responder;
    int m_master = -1;
    int m_slave = -1; // kept open so the master stays usable between clients
    // The line is read on a thread of its own that notes when bytes came: a pause is measured
    // there, as a device's receiver would, however long this side takes over a command.
    std::thread m_reader;
    std::mutex m_arrivalsMutex;
    std::deque<Arrival> m_arrivals;
    int m_arrivedFd = -1; // eventfd: the reader tells the loop that bytes came
    int m_stopFd = -1;    // eventfd: the loop tells the reader to end
    QString m_portName;
    QByteArray m_input;
    // When the last byte received so far has left the line: a device hears the bytes one after
    // another at the line's rate, so a writer that pauses while its earlier bytes would still be
    // on their way makes no pause at the device. A pause that ends a request counts from here.
    Clock::time_point m_lineFree;
    std::deque<Pending> m_output;
    std::mt19937 m_random;
    QFile m_log;
    QFile m_answerLog;
    // The request whose answer has not begun to go out yet, for the answer log.
    struct Awaited
    {
        int index = -1; // its line in the command log, from 0
        Clock::time_point endedAt;   // when the request was complete at the device
        Clock::time_point since;     // its last bytes came no earlier than this
        Clock::time_point plannedAt; // when the answer was due by the options (--delay, --busy)
    };
    std::optional<Awaited> m_awaited;
    Clock::time_point m_busyUntil;
    Clock::time_point m_commandSince; // `since` of the bytes that ended the latest command
    int m_loggedCount = 0;
    int m_commandCount = 0;
    qint64 m_sentBytes = 0;
    int m_ownFlushes = 0;
    bool m_vanished = false;
};

} // namespace qv::sim
