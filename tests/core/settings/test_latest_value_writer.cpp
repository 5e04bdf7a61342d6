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

    // Every message schedules its own clearing, and none is cancelled: a message shown while
    // an older one is pending disappears when the older clearing runs.
    void messagesClearThemselves()
    {
        MessageLine line(nullptr, 300);
        QStringList changes;
        connect(&line, &MessageLine::changed, this, [&] { changes << line.text(); });
        line.show("first");
        QCOMPARE(line.text(), QStringLiteral("first"));
        // No turn of the event loop in between: the first clearing is surely still pending.
        line.show("second");
        QCOMPARE(changes, (QStringList{"first", "second"}));
        // Two shows and two clearings: the first clearing was not cancelled by the second show.
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 4, 5000);
        QCOMPARE(changes, (QStringList{"first", "second", "", ""}));
        QCOMPARE(line.text(), QString());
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
