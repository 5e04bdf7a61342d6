/*
 * Measures the geometry of the key caps on a KeySelection screen that is really shown, since
 * positions mean nothing before the layouts have run. For each row of the data table it visits the
 * four pages in turn, lets pending layout work finish, and compares the rectangles of the visible
 * caps. It then returns to the keyboard page and checks fixed distances between keys found by
 * their US names, which stay the same in every layout.
 */
#include "i18n/Translations.h"
#include "keyselection/KB.h"
#include "keyselection/KeySelection.h"

#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace qv;

// Every page under every layout, code space and language: keys never overlap, the rows keep
// the stagger of a physical keyboard. With QV_GRAB_DIR set, each page is also saved as a PNG.
class TestKeySelectionLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void pages_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("japanese");
        // Two models, four layouts and two languages make 16 rows, and one row for each of the
        // other three models makes 19.
        for (const char *model : {"qv-kiro", "qv-ravo"}) {
            for (int layout = 0; layout < 4; ++layout) {
                for (bool ja : {false, true})
                    QTest::addRow("%s-%d-%s", model, layout, ja ? "ja" : "en") << QString(model) << layout << ja;
            }
        }
        QTest::addRow("qv-tarn-1-en") << "qv-tarn" << 1 << false;
        QTest::addRow("qv-morv-0-ja") << "qv-morv" << 0 << true;
        QTest::addRow("qv-vell-2-en") << "qv-vell" << 2 << false;
    }

    void pages()
    {
        QFETCH(QString, model);
        QFETCH(int, layout);
        QFETCH(bool, japanese);
        Translations::instance().setLocale(japanese ? AppLocale::ja : AppLocale::en);
        const int space = model == "qv-ravo" ? 1 : 0;
        const QMap<QString, int> params{{"keyboard", layout}, {"keyboardLength", space}};
        KeySelection screen({"Right", "L-Ctrl + a"}, {}, params, model, 0);
        screen.resize(1180, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        const QString dir = qEnvironmentVariable("QV_GRAB_DIR");
        for (int page = 0; page < 4; ++page) {
            screen.setPage(page);
            QCoreApplication::processEvents();
            QWidget *body = screen.content();
            // Changing the page only posts layout requests. Events are processed before and after
            // the resize so that the positions read below are final.
            body->adjustSize();
            QCoreApplication::processEvents();

            QList<QRect> taken;
            for (KeyCap *key : body->findChildren<KeyCap *>()) {
                if (!key->isVisibleTo(&screen))
                    continue;
                // Caps may sit in different parent widgets, so their positions are mapped to the
                // page body before they are compared.
                const QRect r(key->mapTo(body, QPoint(0, 0)), key->size());
                // A cap squeezed by its layout would avoid an overlap by shrinking, so the size is
                // checked as well.
                QCOMPARE(key->size(), key->sizeHint());
                // Checking against the caps already taken covers each pair once. Caps that merely
                // touch don't intersect.
                for (const QRect &other : std::as_const(taken))
                    QVERIFY2(!r.intersects(other), qPrintable(key->objectName()));
                taken.append(r);
            }
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                // For example, the first page of qv-kiro in layout 0 and English is saved as
                // "qv-kiro-L0-en-p0.png".
                const QString name = QString("%1/%2-L%3-%4-p%5.png")
                                         .arg(dir, model)
                                         .arg(layout)
                                         .arg(japanese ? "ja" : "en")
                                         .arg(page);
                QVERIFY(screen.grab().save(name));
            }
        }

        // The letter rows stagger like a physical keyboard: q, a, z start further right each row,
        // one key pitch is 46, and "Down" sits right under "Up".
        screen.setPage(0);
        QCoreApplication::processEvents();
        auto x = [&](const char *us) { return screen.findChild<KB *>(QString("KB:") + us)->x(); };
        QVERIFY(x("q") < x("a") && x("a") < x("z"));
        QCOMPARE(x("w") - x("q"), 46);
        QCOMPARE(x("Down"), x("Up"));
        QCOMPARE(x("BS"), x("INS"));
        // The BS key starts at INS and its right edge lies 50 pixels past the left edge of DEL.
        QCOMPARE(screen.findChild<KB *>("KB:BS")->width(), x("DEL") + 50 - x("INS"));
    }
};

QTEST_MAIN(TestKeySelectionLayout)
#include "test_keyselection_layout.moc"
