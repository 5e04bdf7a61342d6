#include "settings/LatestValueWriter.h"
#include "settings/MessageLine.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <vector>

using namespace qv;
using namespace std::chrono_literals;

class TestLatestValueWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A dragged slider: many values while one write runs. Writes never overlap, the newest
    // waiting value replaces older ones, and the last value is always written.
    void writesOneAtATimeAndTheLastValue()
    {
        QList<int> written;
        int inFlight = 0;
        int maxInFlight = 0;
        LatestValueWriter writer([&](int value) -> QCoro::Task<bool> {
            maxInFlight = std::max(maxInFlight, ++inFlight);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(20ms);
            co_await timer;
            written.append(value);
            --inFlight;
            co_return true;
        });

        auto first = writer.submit(1);
        QVERIFY(writer.isWriting());
        std::vector<QCoro::Task<bool>> later;
        for (int value = 2; value <= 5; ++value)
            later.push_back(writer.submit(value));
        QCoro::waitFor(first);
        for (auto &task : later)
            QCoro::waitFor(task);

        QCOMPARE(written, QList<int>({1, 5}));
        QCOMPARE(maxInFlight, 1);
        QVERIFY(!writer.isWriting());

        // An idle writer writes at once.
        QCoro::waitFor(writer.submit(9));
        QCOMPARE(written.last(), 9);
    }

    // Each message stays its own time: a clearing that an earlier message scheduled leaves a
    // later one alone, which is taken away by its own clearing or by the next message.
    void messagesClearThemselves()
    {
        MessageLine line(nullptr, 300);
        bool earlierCleared = false;
        line.show("first");
        QCOMPARE(line.text(), QStringLiteral("first"));
        line.show("second", 3000);
        // Due after the clearing of "first" (300 ms, coarse: up to 5 % late), well before that of
        // "second".
        QTimer::singleShot(400, Qt::PreciseTimer, &line, [&] { earlierCleared = true; });
        QTRY_VERIFY(earlierCleared);
        QCOMPARE(line.text(), QStringLiteral("second"));
        QTRY_COMPARE_WITH_TIMEOUT(line.text(), QString(), 5000);
    }

    // A failure is marked as one; the next message is calm again. A message that stays until
    // dismissed outlives every timer, and dismiss() takes it away.
    void tonesAndDismissal()
    {
        MessageLine line(nullptr, 200);
        line.showFailure("failed");
        QVERIFY(line.isFailure());
        QVERIFY(!line.staysUntilDismissed());
        line.show("done");
        QVERIFY(!line.isFailure());
        line.showUntilDismissed("saved in /tmp/x", MessageLine::Tone::Calm);
        QVERIFY(line.staysUntilDismissed());
        bool waited = false;
        QTimer::singleShot(600, Qt::PreciseTimer, &line, [&] { waited = true; });
        QTRY_VERIFY(waited);
        QCOMPARE(line.text(), QStringLiteral("saved in /tmp/x"));
        line.dismiss();
        QCOMPARE(line.text(), QString());
        QVERIFY(!line.staysUntilDismissed());
    }

    // A failure stays to be read: a clearing that an earlier message scheduled leaves it alone,
    // while the next message replaces it as usual.
    void failureOutlivesEarlierClearings()
    {
        MessageLine line(nullptr, 300);
        bool earlierCleared = false;
        line.show("reading");
        // Due after the line's own clearing of "reading" (300 ms, coarse: up to 5 % late).
        QTimer::singleShot(400, Qt::PreciseTimer, &line, [&] { earlierCleared = true; });
        line.showFailure("failed");
        QTRY_VERIFY(earlierCleared);
        QCOMPARE(line.text(), QStringLiteral("failed"));
        line.show("next");
        QCOMPARE(line.text(), QStringLiteral("next"));
        QTRY_COMPARE_WITH_TIMEOUT(line.text(), QString(), 5000);
    }
};

QTEST_GUILESS_MAIN(TestLatestValueWriter)
#include "test_latest_value_writer.moc"
