/*
 * Tests text lookup by key and the stored language choice. The Translations instance and QSettings
 * are shared by the whole process, so each test leaves both changed until cleanup puts them back.
 * Tests that name no locale, such as the lookup and signal ones, count on English being current
 * when they start. The data-driven tests take one row at a time, apply it to the shared state and
 * compare a single result.
 */
#include "i18n/LanguagePreference.h"
#include "i18n/Translations.h"

#include "PrivatePreferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The redirect has to come first because cleanup clears whatever
    // store a default QSettings opens.
    void initTestCase()
    {
        // Preferences of this run only, never the user's and never another run's.
        QVERIFY(m_settingsDir.isValid());
        qv::test::usePrivatePreferences(m_settingsDir.path(), QStringLiteral("test_translations"));
    }

    // Qt Test calls this after each data row as well as after each plain test, also when the test
    // failed, so no row sees the locale or settings of the row before.
    void cleanup()
    {
        Translations::instance().setLocale(AppLocale::en);
        QSettings().clear();
    }

    void texts_data()
    {
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("param");
        QTest::addColumn<QString>("expected");
        // A default-constructed QVariant is invalid, which texts() reads as a call without a
        // parameter.
        const QVariant none;
        QTest::newRow("en root") << AppLocale::en << "cancel" << none << "Cancel";
        QTest::newRow("ja root") << AppLocale::ja << "cancel" << none << "キャンセル";
        QTest::newRow("root with point") << AppLocale::ja << "locales.ja" << none << "日本語";
        QTest::newRow("en section") << AppLocale::en << "main.noDevice" << none << "No device was found.";
        QTest::newRow("ja section") << AppLocale::ja << "main.noDevice" << none << "デバイスが接続されていません。";
        QTest::newRow("en line break") << AppLocale::en << "main2.scrollSpeed" << none
                                       << "Scroll Speed\nwhen wheel emulation";
        QTest::newRow("ja title bar") << AppLocale::ja << "main.selectDevice" << none
                                      << "接続するデバイスを選択してください。";
        QTest::newRow("en question mark") << AppLocale::en << "dialogDelete" << none
                                          << "Are you sure you want to delete?";
        QTest::newRow("en number") << AppLocale::en << "macro.inputMacroNum" << QVariant(64)
                                   << "Input target Macro number.(1 - 64)";
        QTest::newRow("en number two lines") << AppLocale::en << "main.latestVersion" << QVariant(4)
                                             << "Latest version is 4.\nPlease update to the latest.";
        QTest::newRow("en firmware") << AppLocale::en << "main.latestFirmware" << QVariant(31)
                                     << "Latest version is 31. Please update to the latest firmware.";
        QTest::newRow("ja number") << AppLocale::ja << "main.latestVersion" << QVariant(12)
                                   << "最新バージョンは 12 です。\nアップデートをお願いします。";
        QTest::newRow("en name") << AppLocale::en << "hello" << QVariant(QStringLiteral("Ann")) << "Hello Ann";
        QTest::newRow("ja name") << AppLocale::ja << "hello" << QVariant(QStringLiteral("Ann")) << "こんにちは Ann";
        // Passing a parameter to an entry that has no place for one is allowed and leaves its text
        // unchanged.
        QTest::newRow("fixed entry ignores a parameter") << AppLocale::en << "ok" << QVariant(5) << "OK";
        // The text functions answer an unknown key with an empty string, not with the key. A
        // section name without an entry after it counts as unknown too.
        QTest::newRow("unknown key") << AppLocale::en << "main.noSuchEntry" << none << "";
        QTest::newRow("unknown key, number") << AppLocale::ja << "nothing" << QVariant(3) << "";
        QTest::newRow("section alone") << AppLocale::en << "main" << none << "";
    }

    void texts()
    {
        QFETCH(AppLocale, locale);
        QFETCH(QString, key);
        QFETCH(QVariant, param);
        QFETCH(QString, expected);
        Translations::instance().setLocale(locale);
        QString actual;
        // The type held by the variant picks the overload: 64 goes to the int one, "Ann" to the
        // string one.
        if (!param.isValid())
            actual = Translations::text(key);
        else if (param.typeId() == QMetaType::Int)
            actual = Translations::text(key, param.toInt());
        else
            actual = Translations::text(key, param.toString());
        QCOMPARE(actual, expected);
    }

    void lookupGivesNothingForAnUnknownKey()
    {
        // Unlike text(), lookup() returns an optional, so a missing entry can be told from an
        // empty text. The empty key is missing as well.
        QVERIFY(!Translations::lookup(QStringLiteral("main.nothing")).has_value());
        QVERIFY(!Translations::lookup(QString()).has_value());
        QCOMPARE(Translations::lookup(QStringLiteral("message")), std::optional<QString>(QStringLiteral("Message")));
        // A parameterised entry comes back from lookup() as its template, with the placeholder
        // still in it.
        QCOMPARE(Translations::lookup(QStringLiteral("main.latestVersion")),
                 std::optional<QString>(QStringLiteral("Latest version is {latestVer}.\nPlease update to the latest.")));
        // The locale is passed in here, so the Japanese entry is reached without changing the
        // current locale.
        const auto entry = Translations::entry(QStringLiteral("macro.inputMacroNum"), AppLocale::ja);
        QVERIFY(entry && entry->isParameterised());
        QCOMPARE(entry->build(64), QStringLiteral("マクロ番号を入力して下さい。(1 - 64)"));
    }

    void everyEntryExistsInBothLocales()
    {
        const QStringList keys = Translations::flatKeys();
        // Every entry of the base file made it into the generated catalogue, none more.
        QFile base(QStringLiteral(QV_BASE_TRANSLATIONS));
        QVERIFY(base.open(QIODevice::ReadOnly | QIODevice::Text));
        int entries = 0;
        while (!base.atEnd()) {
            // Counts a line as an entry when it is not blank, is not a # comment and holds an
            // equals sign. The comparison below therefore relies on one entry per line in the base
            // file.
            const QByteArray line = base.readLine().trimmed();
            if (!line.isEmpty() && !line.startsWith('#') && line.contains('='))
                ++entries;
        }
        QCOMPARE(keys.size(), entries);
        for (const QString &key : keys) {
            const auto en = Translations::entry(key, AppLocale::en);
            const auto ja = Translations::entry(key, AppLocale::ja);
            // The key is the failure message, since the loop has no data row to name the entry at
            // fault.
            QVERIFY2(en && ja && !en->before.isEmpty() && !ja->before.isEmpty(), qPrintable(key));
            // Both locales must agree on the parameter, because a caller passes the same argument
            // whichever locale is current.
            QCOMPARE(en->param, ja->param);
            // For "main.noDevice" this is "main". A key without a point yields the whole key, and
            // the check below lets such root keys through.
            const QString section = key.section(u'.', 0, 0);
            QVERIFY2(!key.contains(u'.') || Translations::sections().contains(section)
                         || section == u"login" || section == u"locales",
                     qPrintable(key));
        }
    }

    void setLocaleSignalsOnlyOnChange()
    {
        // From English, the switch to Japanese signals, repeating it does not, and the return to
        // English signals again, which makes 2.
        QSignalSpy spy(&Translations::instance(), &Translations::localeChanged);
        Translations::instance().setLocale(AppLocale::ja);
        Translations::instance().setLocale(AppLocale::ja);
        Translations::instance().setLocale(AppLocale::en);
        QCOMPARE(spy.count(), 2);
    }

    void preference_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("English") << QVariant(0) << 0;
        QTest::newRow("Japanese") << QVariant(1) << 1;
        // The valid indexes are 0 and 1, so 2 is the first one past the end. Any value that is not
        // a valid index falls back to 0, English.
        QTest::newRow("past the list") << QVariant(2) << 0;
        QTest::newRow("negative") << QVariant(-1) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("ja")) << 0;
    }

    void preference()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        // The "missing" row writes nothing, so the setting is really absent and not stored as an
        // invalid value.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("language"), stored);
        QCOMPARE(LanguagePreference::storedIndex(), expected);
    }

    void preferenceRoundTrip()
    {
        LanguagePreference::store(1);
        // Reads the raw setting, so a change of its name or stored form fails here even if store()
        // and storedIndex() still agree with each other.
        QCOMPARE(QSettings().value(QStringLiteral("language")).toInt(), 1);
        QCOMPARE(LanguagePreference::storedIndex(), 1);
        QCOMPARE(LanguagePreference::localeOfIndex(LanguagePreference::storedIndex()), AppLocale::ja);
        LanguagePreference::store(0);
        QCOMPARE(LanguagePreference::localeOfIndex(LanguagePreference::storedIndex()), AppLocale::en);
        // The order of this list is the meaning of the stored index: 0 is English, 1 is Japanese.
        QCOMPARE(LanguagePreference::arrayLanguage(), (QStringList{QStringLiteral("English"), QStringLiteral("日本語")}));
    }

private:
    // Deletes the directory when the test object is destroyed, so the settings stay available
    // through the last cleanup.
    QTemporaryDir m_settingsDir;
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
