// The sheet drawn from typed data into each format, read back from the files.
#include "SheetExport.h"
#include "SheetFixtures.h"

#include "i18n/Translations.h"
#include "macro/MacroFile.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Builds a SheetSource from a generated preset or backup, lets SheetExport write it to a temporary
// directory, and checks the result by reading the file back. SVG is checked through its text
// elements, PDF through poppler's page count and text, and PNG through its size and pixels. The
// data-driven tests take their models from the catalog or spell out their rows, and every test
// function builds its own input. The interface language is state of the whole process, so it is
// put back to English after each row.
class TestSheetRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after every row, also after one that failed early, so a Japanese row can't
    // leak its language into tests that look for "Channel".
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void everyModelVariantAndFormat_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("format");
        for (const ModelDescription &model : ModelCatalog::all()) {
            for (const QString &variant : {model.normalVariant, model.mirroredVariant}) {
                // One row for each combination, so a model adds 2 variants x 3 formats = 6 rows,
                // and a failure names the exact one.
                for (const char *format : {"pdf", "svg", "png"})
                    QTest::addRow("%s %s %s", qPrintable(model.id), qPrintable(variant), format)
                        << model.id << variant << QString::fromLatin1(format);
            }
        }
    }

    // Drawn from a preset file in each format: the SVG holds every slot's whole assignment as
    // text (at its button or in a note), the PDF one page with the model's name, the PNG the
    // page at 300 dpi with the device picture on it.
    void everyModelVariantAndFormat()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, variant);
        QFETCH(QString, format);
        const ModelDescription &model = *ModelCatalog::byId(modelId);
        const QMap<QString, QString> assignments = sampleAssignments(model);
        QString why;
        // The channel name is left empty; the SVG check below expects the sheet to be labelled
        // with the model's first channel then.
        std::optional<SheetSource> source = SheetSource::fromPreset(model, presetText(model, assignments), QString(), &why);
        QVERIFY2(source, qPrintable(why));
        // presetText() passes no variant to the composed preset, so the one under test is set on
        // the source before drawing.
        source->variant = variant;

        QTemporaryDir dir;
        const QString path = dir.filePath("sheet." + format);
        QString error;
        // The list holds indexes into the source's channels, and a preset has just one, at 0. The
        // format can be dereferenced because the rows use only the names pdf, svg and png.
        QVERIFY2(SheetExport::write(*source, {0}, *SheetExport::formatNamed(format), SheetPaper::A4, path, &error),
                 qPrintable(error));

        if (format == "svg") {
            const QStringList texts = svgTexts(path);
            // Slots 7, 11 and so on have no assignment and are skipped. For the others one element
            // has to equal the text, so a shortened or split one fails.
            for (auto it = assignments.cbegin(); it != assignments.cend(); ++it) {
                if (!it.value().isEmpty())
                    QVERIFY2(texts.contains(it.value()), qPrintable(it.key() + " : " + it.value()));
            }
            QVERIFY(texts.contains(model.name));
            QVERIFY(texts.contains("Channel " + model.channels.first()));
        } else if (format == "pdf") {
            QCOMPARE(pdfPages(path), 1);
            QVERIFY(pdfPageTexts(path).value(0).contains(model.name));
        } else {
            const QImage image(path);
            // A4 is 210 x 297 mm: 210 / 25.4 x 300 gives about 2480 pixels and 297 / 25.4 x 300
            // about 3508.
            QCOMPARE(image.size(), QSize(2480, 3508));
            // The resolution is kept as whole dots per metre, so 300 dpi becomes 11811 and
            // converts back to 299.9994; hence the rounding.
            QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
            // The device picture stands at the top right: it is no blank paper there.
            const QRect picture(QPoint(1700, 200), QSize(400, 300));
            // Every tenth pixel in both directions is sampled, 40 x 30 = 1200 points. More than 50
            // of them must be darker than mid-grey, which blank paper can't reach.
            int dark = 0;
            for (int y = picture.top(); y < picture.bottom(); y += 10)
                for (int x = picture.left(); x < picture.right(); x += 10)
                    dark += qGray(image.pixel(x, y)) < 128;
            QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
        }
    }

    // A whole backup in one PDF: one page per channel, each naming its channel, in order.
    void backupOnePagePerChannel_data()
    {
        QTest::addColumn<QString>("modelId");
        for (const ModelDescription &model : ModelCatalog::all())
            QTest::newRow(qPrintable(model.id)) << model.id;
    }

    void backupOnePagePerChannel()
    {
        QFETCH(QString, modelId);
        const ModelDescription &model = *ModelCatalog::byId(modelId);
        QTemporaryDir dir;
        QVERIFY(writeBackup(model, dir.filePath("backup")));
        QString why;
        const std::optional<SheetSource> source = SheetSource::fromBackup(model, dir.filePath("backup"), &why);
        QVERIFY2(source, qPrintable(why));
        QCOMPARE(source->channels.size(), model.channels.size());
        QList<int> all;
        // The indexes go in ascending order, and the loop over the pages below relies on page i
        // being channel i.
        for (int i = 0; i < source->channels.size(); ++i)
            all.append(i);

        const QString path = dir.filePath("all.pdf");
        QVERIFY(SheetExport::write(*source, all, SheetFormat::Pdf, SheetPaper::Letter, path, nullptr));
        QCOMPARE(pdfPages(path), int(model.channels.size()));
        const QStringList pages = pdfPageTexts(path);
        // pdftotext ends each page with a form feed, which leaves an empty last piece;
        // pdfPageTexts() drops it, so the counts can match.
        QCOMPARE(pages.size(), model.channels.size());
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages.at(i).contains("Channel " + model.channels.at(i)), qPrintable(pages.at(i)));
            // The version and the date are those writeBackup() puts in the manifest, so they show
            // that it was read and reached every page.
            QVERIFY(pages.at(i).contains("Firmware version 31"));
            QVERIFY(pages.at(i).contains("2026-12-15"));
        }
        QVERIFY(runTool("pdfinfo", {path}).contains("612 x 792 pts"));
    }

    // The SVG and PNG of several channels: one file each, named after the channel.
    void oneFilePerChannelForPictures()
    {
        const ModelDescription &kiro = *ModelCatalog::byId("qv-kiro");
        QTemporaryDir dir;
        QVERIFY(writeBackup(kiro, dir.filePath("backup")));
        const std::optional<SheetSource> source = SheetSource::fromBackup(kiro, dir.filePath("backup"), nullptr);
        QVERIFY(source);
        const QString path = dir.filePath("kiro.svg");
        QVERIFY(SheetExport::write(*source, {0, 1}, SheetFormat::Svg, SheetPaper::A4, path, nullptr));
        // The given path serves as a pattern: the channel goes before the suffix, so kiro.svg
        // becomes kiro-A.svg and kiro-B.svg.
        QCOMPARE(SheetExport::fileNames(*source, {0, 1}, SheetFormat::Svg, path),
                 QStringList({dir.filePath("kiro-A.svg"), dir.filePath("kiro-B.svg")}));
        QVERIFY(svgTexts(dir.filePath("kiro-B.svg")).contains("Channel B"));
        // No file may appear under the unchanged name when several channels are written.
        QVERIFY(!QFile::exists(path));
    }

    // A macro the channel sends is listed with its commands when its slot file is at hand, and
    // said to be missing otherwise; texts, fixed choices and the sensitivities' directions follow
    // the language.
    void macrosAndLanguage_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<bool>("macroFile");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // Each entry is searched for as a substring of all the sheet's texts joined together. The
        // two commands are expected on one line, separated by a comma and two spaces.
        QTest::newRow("en, file") << false << true
                                  << QStringList{"Channel A", "Macros", "Macro.2", "Write Key => a,  Wait msec => 500", "Forward "}
                                  << QStringList{"Fwd "};
        QTest::newRow("en, no file") << false << false
                                     << QStringList{"Macro.2", "(no macro file of this slot on this computer)"}
                                     << QStringList{};
        // The macro's commands stay as they are in Japanese, while labels and fixed choices
        // change; the absent list catches choices left in English.
        QTest::newRow("ja, file") << true << true
                                  << QStringList{"チャンネル A", "マクロ", "ボタン", "Write Key => a,  Wait msec => 500", "前 標準", "オフ"}
                                  << QStringList{"Fwd ", "Normal", "High", "OFF", "Blue"};
    }

    void macrosAndLanguage()
    {
        QFETCH(bool, japanese);
        QFETCH(bool, macroFile);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        // Set before the source is built and drawn, so both steps see the row's language.
        Translations::instance().setLocale(japanese ? AppLocale::ja : AppLocale::en);
        const ModelDescription &kiro = *ModelCatalog::byId("qv-kiro");
        std::optional<SheetSource> source =
            SheetSource::fromPreset(kiro, presetText(kiro, sampleAssignments(kiro)), "A", nullptr);
        QVERIFY(source);
        QTemporaryDir dir;
        if (macroFile) {
            Macro macro;
            macro.commands = {"Write Key => a", "Wait msec => 500"};
            // The file is named after the slot with two digits, so "02" belongs to Macro.2. It
            // goes out of scope at the end of this block, which flushes and closes it before
            // addMacrosFrom() looks in the directory.
            QFile file(dir.filePath("02"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(MacroFile::format(kiro.id, macro).toUtf8());
        }
        // Only slot 3 of the sample assignments sends a macro. The list is known before any macro
        // file is looked up, so it is the same in the rows without one.
        QCOMPARE(source->referencedMacros(), QStringList{"Macro.2"});
        // Called in the rows without a file too; the directory is empty then, and the sheet has to
        // say that the macro's file is missing.
        source->addMacrosFrom(dir.path());
        const QString path = dir.filePath("sheet.svg");
        QVERIFY(SheetExport::write(*source, {0}, SheetFormat::Svg, SheetPaper::A4, path, nullptr));
        const QString texts = svgJoinedText(path);
        for (const QString &text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text + " not in " + texts));
        for (const QString &text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(text + " in " + texts));
    }

    void paperFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        // The enum is carried as an int, which QTest can store and print without further
        // declarations.
        QTest::addColumn<int>("paper");
        QTest::newRow("en_US") << "en_US" << int(SheetPaper::Letter);
        QTest::newRow("en_CA") << "en_CA" << int(SheetPaper::Letter);
        // Same language as the two rows above but another paper, so the country has to decide and
        // not the language.
        QTest::newRow("en_GB") << "en_GB" << int(SheetPaper::A4);
        QTest::newRow("ja_JP") << "ja_JP" << int(SheetPaper::A4);
        QTest::newRow("de_DE") << "de_DE" << int(SheetPaper::A4);
    }

    void paperFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, paper);
        QCOMPARE(int(SheetPainter::paperFor(QLocale(locale))), paper);
    }
};

// The sheets are drawn inside this process, and Qt needs a GUI application object for fonts, so
// the guiless main would not do.
QTEST_MAIN(TestSheetRender)
#include "test_sheet_render.moc"
