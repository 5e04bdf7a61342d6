// "Print sheet…" of the Device Menu on a simulated Kiro: the shown channel as the screen holds
// it, and every channel read afresh into one PDF.
#include "RunTask.h"
#include "ScreenGrab.h"
#include "SettingsScreenWindow.h"
#include "SimDevice.h"
#include "../../sheet/SheetFixtures.h"

#include "common/OverlayLoading.h"
#include "i18n/Translations.h"
#include "settings/AssignmentText.h"
#include "sheet/SheetPreview.h"
#include "sheet/SheetScreen.h"

#include <QAccessible>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

// Notes that a widget was shown at some time, however briefly.
struct ShowWatch : QObject
{
    bool shown = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        shown |= event->type() == QEvent::Show;
        return false;
    }
};

} // namespace

class TestSheetScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void sheetFromTheDeviceMenu_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QString>("savedText");
        QTest::newRow("en") << false << "The sheet was saved: ";
        QTest::newRow("ja") << true << "シートを保存しました: ";
    }

    void sheetFromTheDeviceMenu()
    {
        QFETCH(bool, japanese);
        QFETCH(QString, savedText);
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        SettingsScreenWindow window("qv-kiro", "std", sim.portName());
        QVERIFY(window.read());
        Translations::instance().setLocale(japanese ? AppLocale::ja : AppLocale::en);
        window.screen->findChild<QPushButton *>("printSheet")->click();
        QPointer<SheetScreen> sheet;
        QTRY_VERIFY((sheet = qobject_cast<SheetScreen *>(window.stack.top())));

        // This channel: exactly what the settings screen shows, with its firmware and layout.
        const SheetSource &shown = sheet->shownSource();
        QCOMPARE(shown.channels.size(), 1);
        QCOMPARE(shown.channels.first().channel, QStringLiteral("A"));
        for (const QString &slot : shown.model->functions)
            QCOMPARE(shown.channels.first().assignments.value(slot),
                     window.settings()->keyAssignment(slot).assignment);
        QCOMPARE(shown.firmwareVersion, window.settings()->param("version"));
        QVERIFY(shown.keyboard.has_value());

        // Every control of the screen's body has a name a screen reader can say.
        for (QWidget *control : sheet->findChild<QWidget *>("sheetPreview")->parentWidget()->findChildren<QWidget *>()) {
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(sheet))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(face && !face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
        window.stack.resize(1200, 720);
        saveGrab(&window.stack, QStringLiteral("sheet-screen-") + (japanese ? "ja" : "en"));

        // All channels, read afresh with the progress on the overlay, one page each.
        sheet->findChild<QRadioButton *>("allChannels")->click();
        QVERIFY(sheet->allChannels());
        OverlayLoading *overlay = sheet->findChild<OverlayLoading *>();
        ShowWatch overlayShown;
        overlay->installEventFilter(&overlayShown);
        QTemporaryDir dir;
        const QString path = dir.filePath("kiro.pdf");
        QVERIFY(runTask(sheet->saveTo(path), 60000));
        QVERIFY(overlayShown.shown);
        QVERIFY(!overlay->isVisible());
        QCOMPARE(pdfPages(path), 2);
        QCOMPARE(sheet->message(), savedText + path);
        const QString channelB = japanese ? QStringLiteral("チャンネル B") : QStringLiteral("Channel B");
        QVERIFY2(pdfPageTexts(path).value(1).contains(channelB), qPrintable(pdfPageTexts(path).value(1)));
    }

    // "Printer…" hands the print dialog's printer the same pages: here one that prints to a file,
    // on the paper the printer was given.
    void printerGetsOnePagePerChannel()
    {
        const ModelDescription &ravo = *ModelCatalog::byId("qv-ravo");
        QTemporaryDir dir;
        QVERIFY(writeBackup(ravo, dir.filePath("backup")));
        const std::optional<SheetSource> source = SheetSource::fromBackup(ravo, dir.filePath("backup"), nullptr);
        QVERIFY(source);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setFullPage(true);
        QVERIFY(SheetExport::paintPages(printer, *source, {0, 4, 9}));
        QCOMPARE(pdfPages(dir.filePath("printed.pdf")), 3);
        const QStringList pages = pdfPageTexts(dir.filePath("printed.pdf"));
        QVERIFY(pages.value(1).contains("Channel 5"));
        QVERIFY(pages.value(2).contains("Channel 10"));
        QVERIFY(runTool("pdfinfo", {dir.filePath("printed.pdf")}).contains("612 x 792 pts"));
    }

    // The device gone before "All channels" is read: no file, and the screen says why.
    void readFailureWritesNothing()
    {
        auto sim = std::make_unique<SimDevice>("qv-kiro");
        QVERIFY2(sim->start(), qPrintable(sim->errorText()));
        SettingsScreenWindow window("qv-kiro", "std", sim->portName());
        QVERIFY(window.read());
        window.screen->findChild<QPushButton *>("printSheet")->click();
        QPointer<SheetScreen> sheet;
        QTRY_VERIFY((sheet = qobject_cast<SheetScreen *>(window.stack.top())));
        sheet->findChild<QRadioButton *>("allChannels")->click();
        // Held open, the port's number stays taken after the device went, so another test's
        // simulator cannot come up under the same name and answer the read.
        const int held = ::open(QFile::encodeName(sim->portName()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        sim.reset();
        QTemporaryDir dir;
        QVERIFY(!runTask(sheet->saveTo(dir.filePath("x.pdf")), 60000));
        QVERIFY(!QFile::exists(dir.filePath("x.pdf")));
        QCOMPARE(sheet->message(), QStringLiteral("The device could not be read, so no sheet was made."));
        QVERIFY(!sheet->findChild<OverlayLoading *>()->isVisible());
    }
};

QTEST_MAIN(TestSheetScreen)
#include "test_sheet_screen.moc"
