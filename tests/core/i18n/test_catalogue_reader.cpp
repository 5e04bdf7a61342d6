/*
 * Checks the catalogue reader from both sides: one text using sections, a parameter and escapes
 * must be split correctly, and a table of faulty texts must each yield an exact message.
 * readCatalogue() returns an empty optional on a fault and writes "file:line: reason" to the
 * string it is given.
 */
#include "i18n/generator/CatalogueReader.h"

#include <QTest>

using namespace qv::stringgen;

class TestCatalogueReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsSectionsParametersAndEscapes()
    {
        QString error;
        // The empty [] ends the section, so top.level gets no main. prefix. The one line ending in
        // \r\n checks that the \r does not end up in the text.
        const std::optional<Catalogue> catalogue = readCatalogue(
            QStringLiteral("# comment\n[main]\n  hello = Hi {name}, \\{ok\\} \\\\ \\n!\r\n[]\ntop.level = x\n"),
            QStringLiteral("en.txt"), &error);
        QVERIFY2(catalogue, qPrintable(error));
        QCOMPARE(catalogue->keys(), (QStringList{"main.hello", "top.level"}));
        const SourceEntry hello = catalogue->value("main.hello");
        QCOMPARE(hello.before, QStringLiteral("Hi "));
        QCOMPARE(hello.param, QStringLiteral("name"));
        // Escaped braces are plain text and open no second parameter; the doubled backslash
        // becomes one and \n a real line break.
        QCOMPARE(hello.after, QStringLiteral(", {ok} \\ \n!"));
        // Lines count from 1 and include the comment and the section header.
        QCOMPARE(hello.line, 3);
    }

    void namesTheFirstFault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("section with a digit first") << "[1a]" << "f:1: expected 'name = text'";
        // A malformed header is not treated as a section; having no equals sign, it fails as an
        // entry.
        QTest::newRow("section with a dot") << "[a.b]" << "f:1: expected 'name = text'";
        QTest::newRow("unclosed section") << "[a" << "f:1: expected 'name = text'";
        QTest::newRow("name with a digit first") << "ok = 1\n1a = x" << "f:2: bad entry name '1a'";
        QTest::newRow("name with a dash") << "a-b = x" << "f:1: bad entry name 'a-b'";
        QTest::newRow("name not ASCII") << "\u00e4 = x" << "f:1: bad entry name '\u00e4'";
        QTest::newRow("empty name") << "= x" << "f:1: bad entry name ''";
        QTest::newRow("parameter with a dot") << "a = {x.y}" << "f:1: bad parameter name 'x.y'";
        QTest::newRow("empty parameter") << "a = {}" << "f:1: bad parameter name ''";
        QTest::newRow("two parameters") << "a = {x} {y}" << "f:1: more than one parameter";
        QTest::newRow("unclosed parameter") << "a = {x" << "f:1: unclosed {";
        QTest::newRow("unknown escape") << "a = \\t" << "f:1: unknown escape \\t";
        QTest::newRow("lone backslash") << "a = x\\" << "f:1: a lone backslash at the end";
        QTest::newRow("duplicate in a section") << "[s]\na = 1\n[s]\na = 2" << "f:4: duplicate entry s.a";
    }
    void namesTheFirstFault()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!readCatalogue(text, QStringLiteral("f"), &got));
        QCOMPARE(got, error);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueReader)
#include "test_catalogue_reader.moc"
