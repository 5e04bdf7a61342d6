// The record editor on simulated devices: its ports, what Modify sends where, and its messages.
#include "DialogAnswer.h"
#include "RecordingDelaySource.h"
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "common/BaseFrame.h"
#include "common/ChevronComboBox.h"
#include "common/DropdownItem.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"
#include "record/PointerEdit.h"
#include "settings/MessageLine.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace qv;
using qv::test::SimDevice;
using namespace qv::test;

Q_DECLARE_METATYPE(qv::AppLocale)

namespace {

PortInfo port(const QString &name, const QString &manufacturer)
{
    return PortInfo{name, manufacturer, {}, manufacturer.contains(QLatin1String("Arduino"))};
}

// The record editor in a window, over a port list the test may change while it is open.
struct Window
{
    explicit Window(QList<PortInfo> listed)
        : ports(std::make_shared<QList<PortInfo>>(std::move(listed)))
    {
        stack.resize(1200, 720);
        stack.addWidget(new BaseFrame(QStringLiteral("home"), new QWidget));
        editor = new PointerEdit([list = ports] { return *list; });
        stack.open(editor);
        stack.show();
    }

    QLineEdit *field(const char *name) const { return editor->findChild<QLineEdit *>(name); }
    DropdownItem *selector() const { return editor->findChild<DropdownItem *>(); }
    TN *noPortLine() const { return editor->findChild<TN *>(QStringLiteral("noPort")); }
    void modify(const QString &a, const QString &b)
    {
        field("recordA")->setText(QString());
        field("recordB")->setText(QString());
        QTest::keyClicks(field("recordA"), a);
        QTest::keyClicks(field("recordB"), b);
        editor->findChild<QPushButton *>(QStringLiteral("modifyButton"))->click();
        // The question opens with the click, or not at all (no port, refused fields).
        question = answerQuestion(&stack, true, 0);
    }
    QString question; // the last modify's

    std::shared_ptr<QList<PortInfo>> ports;
    ScreenStack stack;
    PointerEdit *editor = nullptr;
};

} // namespace

class TestPointerEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void modifySendsTheRecordThenComplete_data()
    {
        QTest::addColumn<QString>("recordA");
        QTest::addColumn<QString>("recordB");
        QTest::addColumn<QString>("record");
        QTest::newRow("address and value") << "902" << "120" << "902120;";
        QTest::newRow("four-digit address") << "0003" << "0090" << "00030090;";
    }

    void modifySendsTheRecordThenComplete()
    {
        QFETCH(QString, recordA);
        QFETCH(QString, recordB);
        QFETCH(QString, record);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window({port(sim.portName(), "Arduino LLC")});
        window.modify(recordA, recordB);
        QCOMPARE(window.question, QStringLiteral("Write the raw record \"%1\" into the device's memory? It cannot be taken back.").arg(record));
        QCOMPARE(window.editor->recordA(), recordA);
        QCOMPARE(window.editor->recordB(), recordB);
        QTRY_COMPARE_WITH_TIMEOUT(window.editor->message(), QStringLiteral("Done."), 10000);
        // The device is asked which model it is before the record goes in.
        QCOMPARE(sim.commandsBeforeMarker(), (QStringList{"ready;", record, "complete;"}));
    }

    // Modify asks first, with Cancel the default choice; a no sends nothing and says nothing.
    void modifyDeclinedSendsNothing()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window({port(sim.portName(), "Arduino LLC")});
        window.field("recordA")->setText("902");
        window.field("recordB")->setText("120");
        window.editor->findChild<QPushButton *>(QStringLiteral("modifyButton"))->click();
        GeneralDialog *question = openQuestion(&window.stack);
        QVERIFY(question);
        QCOMPARE(window.stack.focusWidget(), question->cancelButton());
        question->cancelButton()->click();
        // The Done of the record that follows shows the declined one left nothing before it.
        window.modify("903", "121");
        QTRY_COMPARE_WITH_TIMEOUT(window.editor->message(), QStringLiteral("Done."), 10000);
        QCOMPARE(sim.commandsBeforeMarker(), (QStringList{"ready;", "903121;", "complete;"}));
    }

    // Only decimal digits reach the device: anything else would be a command it misreads or a
    // second command. Refused fields send nothing and say why.
    void refusesWhatIsNotDigits_data()
    {
        QTest::addColumn<QString>("recordA");
        QTest::addColumn<QString>("recordB");
        QTest::newRow("both empty") << "" << "";
        QTest::newRow("A empty") << "" << "120";
        QTest::newRow("B empty") << "902" << "";
        QTest::newRow("letters") << "abc" << "12x";
        QTest::newRow("second command") << "902" << "120;100097";
        QTest::newRow("sign") << "902" << "-1";
        QTest::newRow("space") << "90 2" << "120";
        QTest::newRow("line end") << "902" << "120\r\n";
        QTest::newRow("escape") << "902" << "\x1b" "120";
        QTest::newRow("not ASCII") << "902" << QString::fromUtf8("12\xc3\xa9");
        QTest::newRow("other script's digits") << "902" << QString::fromUtf8("\xd9\xa1\xd9\xa2");
        QTest::newRow("too long") << "902" << "123456789";
    }

    void refusesWhatIsNotDigits()
    {
        QFETCH(QString, recordA);
        QFETCH(QString, recordB);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window({port(sim.portName(), "Arduino LLC")});
        // Typed keys would drop control characters: the fields take the text as pasted.
        window.field("recordA")->setText(recordA);
        window.field("recordB")->setText(recordB);
        window.editor->findChild<QPushButton *>(QStringLiteral("modifyButton"))->click();
        QTRY_COMPARE(window.editor->message(), Translations::text(QStringLiteral("pointer.digitsOnly")));
        // Then a good record goes out alone: nothing of the refused one was sent before it.
        window.modify("902", "120");
        QTRY_COMPARE_WITH_TIMEOUT(window.editor->message(), QStringLiteral("Done."), 10000);
        QCOMPARE(sim.commandsBeforeMarker(), (QStringList{"ready;", "902120;", "complete;"}));
    }

    // The ports whose manufacturer names "Arduino", in the listed order, the first chosen; the
    // second chosen takes the next record.
    void portsAndChoice()
    {
        SimDevice first("qv-kiro");
        SimDevice second("qv-tarn");
        QVERIFY2(first.start(), qPrintable(first.errorText()));
        QVERIFY2(second.start(), qPrintable(second.errorText()));
        Window window({port("/dev/ttyS0", ""), port(first.portName(), "Arduino LLC"),
                       port("/dev/ttyUSB9", "FTDI"), port(second.portName(), "Arduino (www.arduino.cc)")});
        QCOMPARE(window.editor->arduinoPorts(), (QStringList{first.portName(), second.portName()}));
        QCOMPARE(window.editor->selectedPort(), first.portName());
        QCOMPARE(window.selector()->comboBox()->currentText(), first.portName());
        QVERIFY(window.noPortLine()->isHidden());

        Q_EMIT window.selector()->comboBox()->activated(1);
        QCOMPARE(window.editor->selectedPort(), second.portName());
        QCOMPARE(window.selector()->comboBox()->currentText(), second.portName());
        window.modify("903", "120");
        QTRY_COMPARE_WITH_TIMEOUT(window.editor->message(), QStringLiteral("Done."), 10000);
        QCOMPARE(second.commandsBeforeMarker(), (QStringList{"ready;", "903120;", "complete;"}));
        QVERIFY(first.receivedCommands().isEmpty());
    }

    // Without a device port the screen says so and Modify sends nothing.
    void noDevicePort()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window({port(sim.portName(), "FTDI")});
        QVERIFY(window.editor->arduinoPorts().isEmpty());
        QVERIFY(window.noPortLine()->isVisible());
        window.modify("902", "120");
        QVERIFY(sim.commandsBeforeMarker().isEmpty());
        QCOMPARE(window.editor->message(), QString());
    }

    // The port is checked again when Modify is pressed: one that has gone takes nothing.
    void portGoneMeanwhile()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        Window window({port(sim.portName(), "Arduino LLC")});
        window.ports->clear();
        window.modify("902", "120");
        QTRY_COMPARE(window.editor->message(), Translations::text(QStringLiteral("pointer.portGone")));
        QVERIFY(sim.commandsBeforeMarker().isEmpty());
    }

    // "Done." stays 8 s in the calm colour, the write error 10 s in the error colour: timed from
    // the line's own changes, so a slow machine only makes them look longer.
    void messagesClearThemselves()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString missing = QStringLiteral("/dev/qv-no-such-port");
        Window window({port(sim.portName(), "Arduino LLC"), port(missing, "Arduino LLC")});
        auto *line = window.editor->findChild<MessageLine *>();
        QVERIFY(line);
        auto *shownLine = window.editor->findChild<TN *>(QStringLiteral("messageLine"));
        QVERIFY(shownLine);
        QElapsedTimer clock;
        clock.start();
        QList<std::pair<QString, qint64>> changes; // each text the line took, and when
        connect(line, &MessageLine::changed, this, [&] { changes.append({line->text(), clock.elapsed()}); });
        // Timers may fire up to 5 % early.
        const auto shownFor = [&](qsizetype shown) { return changes.at(shown + 1).second - changes.at(shown).second; };

        window.modify("902", "120");
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 10000);
        QCOMPARE(shownLine->color(), Theme::calmGreen);
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 20000);
        QCOMPARE(changes.at(0).first, QStringLiteral("Done."));
        QCOMPARE(changes.at(1).first, QString());
        QVERIFY2(shownFor(0) >= 7600, qPrintable(QString::number(shownFor(0))));

        test::RecordingDelaySource delays; // the five attempts' pauses
        window.editor->changeAddress(QStringLiteral("address"), missing);
        window.modify("902", "120");
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 3, 10000);
        QCOMPARE(shownLine->color(), Theme::errorRed);
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 4, 25000);
        QCOMPARE(changes.at(2).first, QStringLiteral("Fail to write, Please retry."));
        QCOMPARE(changes.at(3).first, QString());
        QVERIFY2(shownFor(2) >= 9500, qPrintable(QString::number(shownFor(2))));
        QCOMPARE(window.editor->message(), QString());
    }

    void looks_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<bool>("withPorts");
        QTest::newRow("en") << AppLocale::en << true;
        QTest::newRow("ja") << AppLocale::ja << true;
        QTest::newRow("en-noport") << AppLocale::en << false;
        QTest::newRow("ja-noport") << AppLocale::ja << false;
    }

    void looks()
    {
        QFETCH(AppLocale, locale);
        QFETCH(bool, withPorts);
        Translations::instance().setLocale(locale);
        QList<PortInfo> ports;
        if (withPorts)
            ports = {port("/dev/ttyACM0", "Arduino LLC"), port("/dev/ttyACM1", "Arduino LLC")};
        Window window(ports);
        QTest::keyClicks(window.field("recordA"), "902");
        QTest::keyClicks(window.field("recordB"), "120");
        if (withPorts)
            window.editor->textUpdate(RecordWrite::message(RecordWrite::Outcome::Done), 3, false);
        test::saveGrab(&window.stack, QStringLiteral("pointer-edit-") + QTest::currentDataTag());
        QCOMPARE(window.editor->title(), QStringLiteral("Record Modification"));
    }
};

QTEST_MAIN(TestPointerEdit)
#include "test_pointer_edit.moc"
