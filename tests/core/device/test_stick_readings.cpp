// Which stick readings a calibration run keeps, and the values computed from them.
#include "device/StickReadings.h"

#include <QList>
#include <QTest>

using namespace qv;
using namespace qv::StickReadings;

Q_DECLARE_METATYPE(qv::StickReadings::Run)

namespace {

// The value that stands for a reading the device did not answer.
constexpr int None = 65535;

QList<int> repeated(int value, int count)
{
    return QList<int>(count, value);
}

// Takes the readings as they are, without the range and distance rules that Sampler applies, so
// the tests of the computed values can choose their input freely.
AxisTally tallyOf(const QList<int> &readings)
{
    AxisTally tally;
    for (const int reading : readings)
        tally.accept(reading);
    return tally;
}

} // namespace

class TestStickReadings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Ten passes of X and Y readings, and how many each axis keeps.
    void acceptance_data()
    {
        QTest::addColumn<Run>("run");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("ys");
        QTest::addColumn<int>("acceptedX");
        QTest::addColumn<int>("acceptedY");

        const QList<int> centre = repeated(512, 10);
        const QList<int> forward = repeated(880, 10);
        QTest::newRow("neutral: seven close readings suffice")
            << Run::Neutral << repeated(512, 7) + repeated(600, 3) << centre << 7 << 10;
        // 540 lies 28 from 512 and is refused, which leaves Y with six, one short of the seven
        // needed.
        QTest::newRow("neutral: six on Y are too few")
            << Run::Neutral << centre << repeated(512, 6) + repeated(540, 4) << 10 << 6;
        // The anchor moves with each accepted reading and stays put on a refusal. 526 and 540 are
        // 14 steps each and pass; 555 is 15 from 540 and fails; 541 is then measured against 540,
        // not 555, and the rest go down by 14. Nine are kept.
        QTest::newRow("neutral: 14 counts from the last accepted pass, 15 do not")
            << Run::Neutral << QList<int>{512, 526, 540, 555, 541, 527, 513, 499, 485, 471} << centre << 9 << 10;
        QTest::newRow("neutral: the first reading anchors, however far off")
            << Run::Neutral << QList<int>{900} + repeated(512, 9) << centre << 1 << 10;
        // Without a first answer the later readings are measured against 0, and 512 is far more
        // than 14 away, so none is kept.
        QTest::newRow("neutral: an unanswered first reading leaves the anchor at 0")
            << Run::Neutral << QList<int>{None} + repeated(512, 9) << centre << 0 << 10;
        QTest::newRow("neutral: an unanswered later reading is skipped")
            << Run::Neutral << QList<int>{512, None, 512, None, 512, 512, 512, 512, 512, 512} << centre << 8 << 10;
        // With the first Y refused, the readings of 880 have no anchor within 49 either, so the
        // whole axis stays at zero.
        QTest::newRow("angle: Y of 700 or less never counts")
            << Run::Angle << centre << QList<int>{700, 880, 880, 880, 880, 880, 880, 880, 880, 880} << 10 << 0;
        // Kept are 701, 750, 750, 701, 701 and 701. 800 and 751 are 50 from the last accepted
        // reading, and 700 and 650 fail the lower bound although they are close enough.
        QTest::newRow("angle: Y from 701, within 49 of the last")
            << Run::Angle << centre << QList<int>{701, 750, 800, 750, 701, 751, 701, 700, 650, 701} << 10 << 6;
        QTest::newRow("angle: X within 49 of the last, 50 not")
            << Run::Angle << QList<int>{512, 561, 611, 562, 513, 464, 415, 366, 317, 268} << forward << 9 << 10;
        QTest::newRow("angle: Y of 65535 is no answer, not a push")
            << Run::Angle << centre << QList<int>{880, None, None, None, 880, 880, 880, 880, 880, 880} << 10 << 7;
        // The stick reads 0..1023: anything else is a garbled answer, never a position.
        QTest::newRow("angle: X -512 and Y 70000 are no readings")
            << Run::Angle << repeated(-512, 10) << repeated(70000, 10) << 0 << 0;
        QTest::newRow("neutral: 1023 counts, 1024 and -1 do not")
            << Run::Neutral << repeated(1023, 10) << QList<int>{512, -1, 1024, 512, 512, 512, 512, 512, 512, 512} << 10 << 8;
    }

    void acceptance()
    {
        QFETCH(Run, run);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, ys);
        QFETCH(int, acceptedX);
        QFETCH(int, acceptedY);

        Sampler sampler(run);
        // Passes go in rising order from 0, because the first pass sets the anchor and later ones
        // build on it. Both lists need an entry for each pass.
        for (int pass = 0; pass < Passes; ++pass) {
            sampler.judgeX(pass, xs.at(pass));
            sampler.judgeY(pass, ys.at(pass));
        }
        QCOMPARE(sampler.x().count, acceptedX);
        QCOMPARE(sampler.y().count, acceptedY);
        // Both axes must reach MinAccepted; a full count on one does not make up for the other.
        QCOMPARE(sampler.enough(), acceptedX >= MinAccepted && acceptedY >= MinAccepted);
    }

    // A run stops asking once an axis can no longer reach seven.
    void canStillSucceedCountsThePassesLeft()
    {
        Sampler sampler(Run::Neutral);
        for (int pass = 0; pass < 4; ++pass) {
            sampler.judgeX(pass, None);
            sampler.judgeY(pass, 512);
            // The argument is the number of passes done. After three refusals on X seven passes
            // remain, just enough; after the fourth six remain and the run is lost, although Y has
            // accepted everything.
            QCOMPARE(sampler.canStillSucceed(pass + 1), pass < 3);
        }
    }

    // The rows fit 376 minus half the mean, with the half rounded down: 513 gives 376 - 256 = 120
    // and 514 gives 376 - 257 = 119. A higher reading therefore means a lower offset, and the
    // valid range is 0 to 240 with both ends included.
    void neutralOffsets_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("centre") << repeated(512, 7) << 120 << true;
        QTest::newRow("one above rounds up") << repeated(513, 7) << 120 << true;
        QTest::newRow("two above") << repeated(514, 7) << 119 << true;
        QTest::newRow("mean 512.1") << repeated(512, 9) + QList<int>{513} << 120 << true;
        QTest::newRow("offset 5") << repeated(742, 7) << 5 << true;
        QTest::newRow("highest in range") << repeated(272, 7) << 240 << true;
        QTest::newRow("one below that") << repeated(271, 7) << 241 << false;
        QTest::newRow("lowest in range") << repeated(753, 7) << 0 << true;
        QTest::newRow("pushed") << repeated(754, 7) << -1 << false;
    }

    void neutralOffsets()
    {
        QFETCH(QList<int>, readings);
        QFETCH(int, offset);
        QFETCH(bool, inRange);
        QCOMPARE(neutralOffset(tallyOf(readings)), offset);
        QCOMPARE(offsetInRange(offset), inRange);
    }

    // The rows fit an angle around the centre 512, 512, cut down to whole degrees. X 600 and Y 880
    // are 88 and 368 away, a lean of about 13.4 degrees, which gives 103; the mirrored X of 424
    // gives 76, not 77.
    void forwardAngles_data()
    {
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("ys");
        QTest::addColumn<int>("angle");
        QTest::newRow("straight ahead") << repeated(512, 7) << repeated(880, 7) << 90;
        QTest::newRow("leaning to high X") << repeated(600, 7) << repeated(880, 7) << 103;
        QTest::newRow("leaning to low X") << repeated(424, 7) << repeated(880, 7) << 76;
        QTest::newRow("far to high X") << repeated(1023, 7) << repeated(701, 7) << 159;
        QTest::newRow("far to low X") << repeated(0, 7) << repeated(701, 7) << 20;
    }

    void forwardAngles()
    {
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, ys);
        QFETCH(int, angle);
        const int degrees = forwardAngle(ceilingMean(tallyOf(xs)), ceilingMean(tallyOf(ys)));
        QCOMPARE(degrees, angle);
        // Even the farthest leans an accepted Y allows, 20 and 159 degrees, still count as valid
        // angles.
        QVERIFY(angleInRange(degrees));
    }
};

QTEST_GUILESS_MAIN(TestStickReadings)
#include "test_stick_readings.moc"
