/*
 * Feeds canned avrdude and dfu-util output to FlashProgress and checks the percentage and the kept
 * lines that come out. The texts are built once as constants, with bar() drawing avrdude's
 * progress bars, whole or broken off. One test cuts the output into pieces of several sizes, since
 * a tool's output can arrive split anywhere; the others feed a chosen state and look at percent()
 * or lastLines(). A FlashProgress carries its state from one feed() to the next, so each test run
 * makes its own.
 */
#include "firmware/FlashProgress.h"

#include <QTest>

using namespace qv;

namespace {

// A closed bar is padded to 50 columns and gets the 100% tail; an open one stops after its last
// mark, so the next feed can continue it. `marks` must lie between 0 and 50.
QByteArray bar(const char *phase, int marks, bool closed)
{
    QByteArray text = QByteArray(phase) + " | " + QByteArray(marks, '#');
    if (closed)
        text += QByteArray(50 - marks, ' ') + " | 100% 0.84s\n\n";
    return text;
}

// Has to stay above avrdudeWhole, which is built from it: constants in one file are initialised
// from top to bottom.
const QByteArray avrdudeStart = "avrdude: AVR device initialized and ready to accept instructions\n\n" + bar("Reading", 50, true)
                                + "avrdude: Device signature = 0x1e9587 (probably m32u4)\n"
                                  "avrdude: writing 28672 bytes flash ...\n\n";
const QByteArray avrdudeWhole = avrdudeStart + bar("Writing", 50, true) + "avrdude: 28672 bytes of flash written\n"
                                + "avrdude: verifying flash memory against image\n\n" + bar("Reading", 50, true)
                                + "avrdude: 28672 bytes of flash verified\n\navrdude done.  Thank you.\n";

const QByteArray dfuWhole = "dfu-util 0.11\n\nOpening DFU capable USB device...\nCopying data from PC to DFU device\n"
                            "\rDownload\t[=                        ]   4%         2048 bytes"
                            "\rDownload\t[=============            ]  52%        23552 bytes"
                            "\rDownload\t[=========================] 100%        45056 bytes\n"
                            "Download done.\nDone!\n";

// Feeds `text` in pieces of `size` bytes; gives every percentage reported, in order.
QList<int> feedInPieces(FlashProgress &progress, const QByteArray &text, int size)
{
    QList<int> seen;
    // `size` must be above zero or the loop never advances; mid() shortens the last piece by
    // itself.
    for (qsizetype at = 0; at < text.size(); at += size) {
        if (progress.feed(text.mid(at, size)))
            seen << progress.percent();
    }
    return seen;
}

} // namespace

class TestFlashProgress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeRunReachesHundredHoweverCut_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("pieceSize");
        // Size 1 splits every word and number; 100000 exceeds both texts, so they arrive in one
        // piece.
        for (const int size : {1, 3, 64, 100000}) {
            QTest::addRow("avrdude, pieces of %d", size) << int(FlashTool::Avrdude) << avrdudeWhole << size;
            QTest::addRow("dfu-util, pieces of %d", size) << int(FlashTool::DfuUtil) << dfuWhole << size;
        }
    }

    void wholeRunReachesHundredHoweverCut()
    {
        QFETCH(int, tool);
        QFETCH(QByteArray, output);
        QFETCH(int, pieceSize);
        FlashProgress progress{FlashTool(tool)};
        const QList<int> seen = feedInPieces(progress, output, pieceSize);
        QCOMPARE(progress.percent(), 100);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), 100);
        // Repeated values pass, a step backwards fails.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    void avrdudeCountsWritingThenVerifying()
    {
        FlashProgress progress(FlashTool::Avrdude);
        progress.feed(avrdudeStart);
        QCOMPARE(progress.percent(), 0); // the signature read before writing is not the image
        progress.feed(bar("Writing", 25, false));
        QCOMPARE(progress.percent(), 25);
        // The 25 marks finish the bar begun in the previous feed, which makes 50; 10 of 50
        // verifying marks then add 10, giving 60.
        progress.feed(QByteArray(25, '#') + " | 100% 1.20s\n\navrdude: verifying\n" + bar("Reading", 10, false));
        QCOMPARE(progress.percent(), 60);
    }

    void lastLinesKeepTheToolsComplaint()
    {
        FlashProgress progress(FlashTool::Avrdude);
        QByteArray output = "avrdude: Version 7.1\n";
        for (int i = 0; i < 30; ++i)
            output += "avrdude: butterfly_recv(): programmer is not responding\n";
        // No newline follows, so lastLines() must also return a line that is still open.
        output += "avrdude: error: programmer did not respond to command: leave prog mode";
        progress.feed(output);
        const QStringList last = progress.lastLines(3);
        QCOMPARE(last, (QStringList{"avrdude: butterfly_recv(): programmer is not responding",
                                    "avrdude: butterfly_recv(): programmer is not responding",
                                    "avrdude: error: programmer did not respond to command: leave prog mode"}));
        QCOMPARE(progress.percent(), 0);
    }

    void redrawnLinesLeaveOnlyTheirLastForm()
    {
        FlashProgress progress(FlashTool::DfuUtil);
        progress.feed(dfuWhole);
        // Each carriage return starts the line afresh, so the 4% and 52% forms are gone and only
        // the 100% form counts as a line.
        QCOMPARE(progress.lastLines(4), (QStringList{"Copying data from PC to DFU device",
                                                     "Download\t[=========================] 100%        45056 bytes",
                                                     "Download done.", "Done!"}));
    }
};

QTEST_GUILESS_MAIN(TestFlashProgress)
#include "test_flash_progress.moc"
