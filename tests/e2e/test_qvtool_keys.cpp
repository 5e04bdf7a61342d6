// qvtool keys search: the same search as the key selection screen's field.
#include "QvtoolRun.h"
#include "keys/KeySearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using qv::test::QvtoolRun;
using qv::test::runQvtool;

// Runs qvtool keys search and checks its tab-separated text, its JSON and its exit statuses, with
// no device involved. The text rows pin only the best match, while the JSON test compares the
// whole list with what KeySearch returns when called directly in this process. A search that finds
// nothing counts as success, and only bad arguments are refused with status 2.
class TestQvtoolKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("alias") << QStringList{"pgdn"} << "PageDown\t214";
        // The two arguments have to act as one query. The code 191 belongs to the default model:
        // the qv-ravo row below expects 365 for the same label.
        QTest::newRow("words as separate arguments") << QStringList{"vol", "up"} << "VolUp\t191";
        QTest::newRow("azerty label") << QStringList{"a", "--layout", "2"} << "a\t113";
        QTest::newRow("jis name") << QStringList{"変換", "--layout", "1"} << "変換\t155";
        QTest::newRow("ravo codes") << QStringList{"volume", "--model", "qv-ravo"} << "VolUp\t365";
    }
    void search()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, firstLine);
        const QvtoolRun run = runQvtool(QStringList{"keys", "search"} + args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Only the first line is compared, so the order of the results matters here but not their
        // number. Empty output splits into one empty string, which simply fails the comparison.
        QCOMPARE(run.out.split('\n').first(), firstLine);
    }

    // The JSON lists what the screen's search finds, in the same order.
    void jsonIsTheScreensList()
    {
        const QvtoolRun run = runQvtool({"keys", "search", "shift", "--layout", "3", "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(document.value("version").toInt(), 1);
        const QJsonArray list = document.value("keys").toArray();
        // The expected list is computed, not written out, so changes to the key tables need no
        // edit here. The 3 must stay equal to the --layout value above.
        const QList<qv::KeySearch::Match> expected = qv::KeySearch::search("shift", 3, 0);
        // A size mismatch ends the test here, which keeps the indexes in the loop valid for both
        // lists.
        QCOMPARE(list.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(list.at(i).toObject().value("label").toString(), expected.at(i).label);
            QCOMPARE(list.at(i).toObject().value("code").toInt(), expected.at(i).code);
        }
    }

    void refusedAndEmpty_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("no text") << QStringList{} << 2 << "";
        QTest::newRow("layout out of range") << QStringList{"a", "--layout", "4"} << 2 << "";
        QTest::newRow("layout not a number") << QStringList{"a", "--layout", "jis"} << 2 << "";
        QTest::newRow("unknown model") << QStringList{"a", "--model", "qv-none"} << 2 << "";
        QTest::newRow("nothing matches") << QStringList{"frobnicate"} << 0 << "";
        // The comparison is on the exact text: compact JSON with its keys in sorted order, "keys"
        // before "version".
        QTest::newRow("nothing matches, json") << QStringList{"frobnicate", "--json"} << 0 << R"({"keys":[],"version":1})";
    }
    void refusedAndEmpty()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const QvtoolRun run = runQvtool(QStringList{"keys", "search"} + args);
        QCOMPARE(run.exitCode, exitCode);
        // Trimming drops the line end, so the rows can give the bare document.
        QCOMPARE(run.out.trimmed(), out);
        // Whoever gets no result must be told why on standard error. Only the JSON row with status
        // 0 is exempt, since its empty list already says it.
        if (exitCode != 0 || out.isEmpty())
            QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestQvtoolKeys)
#include "test_qvtool_keys.moc"
