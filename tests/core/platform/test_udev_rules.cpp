// The udev rules written from the board id table.
#include "catalog/BoardUsbIds.h"
#include "platform/UdevRules.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;

class TestUdevRules : public QObject
{
    Q_OBJECT

    // The rule lines of the file, without comments, blank lines and the jump over removals.
    static QStringList ruleLines()
    {
        // What remains should be one line for each board id, which lets the tests compare counts
        // with the table. The empty piece after the final line break is dropped with the blank
        // lines.
        QStringList lines;
        const QStringList all = udevRulesText().split(QLatin1Char('\n'));
        for (const QString &line : all) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("ACTION==\"remove\""))
                || line.startsWith(QLatin1String("LABEL=")))
                continue;
            lines << line;
        }
        return lines;
    }

private Q_SLOTS:
    void everyBoardHasOneRuleThatGrantsAccessAndKeepsModemManagerAway_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("match"); // how the rule finds the device
        QTest::newRow("Leonardo") << 0x2341 << 0x8036 << "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"8036\"";
        // Ids are written as four lower-case hex digits, so 0x0036 has to appear as 0036.
        QTest::newRow("Leonardo boot loader") << 0x2341 << 0x0036 << "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0036\"";
        QTest::newRow("Micro of the other vendor id") << 0x2a03 << 0x8037 << "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2a03\", ATTRS{idProduct}==\"8037\"";
        QTest::newRow("UNO R4 Minima") << 0x2341 << 0x0069 << "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0069\"";
        // In DFU mode the rule matches the USB device itself, so it uses ATTR. The tty rules use
        // ATTRS, which also searches parent devices, where a serial port has its USB ids.
        QTest::newRow("UNO R4 Minima DFU")
            << 0x2341 << 0x0369 << "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"2341\", ATTR{idProduct}==\"0369\"";
    }

    void everyBoardHasOneRuleThatGrantsAccessAndKeepsModemManagerAway()
    {
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(QString, match);
        QVERIFY(findBoardUsbId(vendor, product));
        const QStringList lines = ruleLines().filter(match);
        QCOMPARE(lines.size(), 1);
        // The whole line is compared, so an additional key would fail too. The uaccess tag gives
        // the logged-in user access, and the ID_MM_DEVICE_IGNORE property tells ModemManager to
        // leave the device alone.
        QCOMPARE(lines.first(), match + QStringLiteral(", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""));
    }

    void onlyTheTableIsInTheRules()
    {
        const QStringList lines = ruleLines();
        // A board without a rule, or a rule too many, changes this count. The loop then checks
        // that the ids in the lines are known ones.
        QCOMPARE(lines.size(), boardUsbIds().size());
        // Each line names one id of the table, and no id twice.
        QSet<QString> seen;
        // ATTRS? accepts both spellings, as the DFU rule uses ATTR and the tty rules ATTRS.
        const QRegularExpression id(QStringLiteral("idVendor}==\"([0-9a-f]{4})\", ATTRS?\\{idProduct}==\"([0-9a-f]{4})\""));
        for (const QString &line : lines) {
            const QRegularExpressionMatch m = id.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QVERIFY(findBoardUsbId(m.captured(1).toInt(nullptr, 16), m.captured(2).toInt(nullptr, 16)));
            QVERIFY2(!seen.contains(m.captured(0)), qPrintable(line));
            seen.insert(m.captured(0));
        }
        // The whole file is skipped when a device goes away.
        QVERIFY(udevRulesText().contains(QStringLiteral("ACTION==\"remove\", GOTO=\"qv_device_end\"")));
        // GOTO continues at its label, so the label has to come last for a removal to skip all the
        // rules.
        QVERIFY(udevRulesText().endsWith(QStringLiteral("LABEL=\"qv_device_end\"\n")));
    }
};

QTEST_GUILESS_MAIN(TestUdevRules)
#include "test_udev_rules.moc"
