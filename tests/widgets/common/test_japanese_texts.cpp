// Every screen drawn in Japanese shows no text of the English catalogue that the Japanese one
// lacks: labels, buttons, drop-down and list entries, tooltips and accessible names, each screen
// with a simulated device behind it where it needs one. Names of keys and models and numbers are
// not texts of the catalogue and stay as they are.
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "common/BaseFrame.h"
#include "common/DialogUtilsGeneral.h"
#include "common/GeneralDialog.h"
#include "common/ScreenStack.h"
#include "device/BackupPicker.h"
#include "device/DeviceSetting.h"
#include "device/ModelSettingsScreen.h"
#include "firmware/FirmUpdate.h"
#include "home/ExampleApp.h"
#include "i18n/Translations.h"
#include "keys/KeyCatalog.h"
#include "keyselection/KeySelection.h"
#include "macro/MacroEditor.h"
#include "record/PointerEdit.h"
#include "settings/SettingsModel.h"
#include "stick/StickAdjust.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTest>

using namespace qv;
using qv::test::SimDevice;

Q_DECLARE_METATYPE(qv::AppLocale)

namespace {

constexpr int ReadTimeoutMs = 30000;

// Every text a widget tree shows or says, hidden parts (other mode panels, other pages) too.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
        }
        if (auto *field = qobject_cast<QLineEdit *>(w))
            texts << field->placeholderText();
        texts << w->toolTip() << w->accessibleName();
    }
    if (auto *frame = qobject_cast<BaseFrame *>(root))
        texts << frame->title();
    QStringList lines;
    for (const QString &text : std::as_const(texts)) {
        if (!text.trimmed().isEmpty())
            lines << text.trimmed();
    }
    return lines;
}

// The texts of one language: its fixed entries, and the fixed parts around the parameter of the
// others ("Button " of "Button {slot}").
struct Catalogue
{
    QSet<QString> fixed;
    QList<CatalogueEntry> parameterised;

    explicit Catalogue(AppLocale locale)
    {
        for (const QString &key : Translations::flatKeys()) {
            const std::optional<CatalogueEntry> entry = Translations::entry(key, locale);
            if (!entry)
                continue;
            if (entry->isParameterised())
                parameterised << *entry;
            else
                fixed << entry->before.trimmed();
        }
    }

    bool holds(const QString &text) const
    {
        if (fixed.contains(text))
            return true;
        // A parameterised text: both its fixed parts in place, and at least one of them a word.
        for (const CatalogueEntry &entry : parameterised) {
            const QString before = entry.before.trimmed();
            const QString after = entry.after.trimmed();
            if (before.size() + after.size() < 3)
                continue;
            if (text.startsWith(entry.before.trimmed()) && text.endsWith(after) && text.size() > before.size() + after.size())
                return true;
        }
        return false;
    }
};

// The names that are no catalogue text: key labels, model and language names, numbers.
bool isName(const QString &text)
{
    static QSet<QString> names = [] {
        QSet<QString> all;
        for (int layout = 0; layout <= 3; ++layout)
            for (int space = 0; space <= 1; ++space)
                for (const QString &label : KeyCatalog::labels(layout, space))
                    all << label;
        for (const ModelDescription &model : ModelCatalog::all())
            all << model.name << model.id;
        // The language selector names each language in its own tongue.
        all << Translations::entry(QStringLiteral("locales.en"), AppLocale::en)->before
            << Translations::entry(QStringLiteral("locales.ja"), AppLocale::ja)->before;
        return all;
    }();
    bool number = false;
    text.toDouble(&number);
    return number || names.contains(text);
}

// The English texts `root` shows that the Japanese catalogue lacks.
QStringList untranslated(QWidget *root)
{
    static const Catalogue english(AppLocale::en);
    static const Catalogue japanese(AppLocale::ja);
    QStringList found;
    for (const QString &text : shownTexts(root)) {
        if (isName(text) || !english.holds(text) || japanese.holds(text))
            continue;
        if (!found.contains(text))
            found << text;
    }
    return found;
}

// Waits until the settings screen's first read is done.
bool readDone(ModelSettingsScreen *screen, const ModelDescription &model)
{
    return QTest::qWaitFor(
        [&] { return !screen->settings()->busy() && !screen->settings()->keyTexts().value(model.functions.first()).isEmpty(); },
        ReadTimeoutMs);
}

} // namespace

class TestJapaneseTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { Translations::instance().setLocale(AppLocale::ja); }
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    // Each model's settings screen, every mode panel included.
    void settingsScreens_data()
    {
        QTest::addColumn<QString>("modelId");
        for (const ModelDescription &model : ModelCatalog::all())
            QTest::newRow(qPrintable(model.id)) << model.id;
    }
    void settingsScreens()
    {
        QFETCH(QString, modelId);
        const ModelDescription &model = *ModelCatalog::find(modelId);
        SimDevice sim(modelId);
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        ScreenStack stack;
        stack.resize(1200, 720);
        stack.addWidget(new BaseFrame(QString(), new QWidget));
        auto *frame = new DeviceSetting(modelId, ScreenLayout::of(model)->normalVariant, sim.portName());
        stack.open(frame);
        stack.show();
        auto *screen = frame->findChild<ModelSettingsScreen *>();
        QVERIFY(screen);
        QVERIFY(readDone(screen, model));
        test::saveGrab(&stack, QStringLiteral("japanese-settings-") + modelId);
        const QStringList english = untranslated(&stack);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
    }

    // The tools, the key selection with every page, the home screen and the dialogs.
    void toolsAndDialogs()
    {
        SimDevice sim("qv-kiro");
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));
        const QString port = sim.portName();
        const ModelDescription &kiro = *ModelCatalog::find(QStringLiteral("qv-kiro"));
        ScreenStack stack;
        stack.resize(1200, 720);
        stack.addWidget(new ExampleApp([] { return QList<PortInfo>(); }));
        stack.show();
        // The home screen takes the saved language at start: choose Japanese after it.
        Translations::instance().setLocale(AppLocale::ja);

        const QList<std::pair<QString, Screen *>> screens{
            {QStringLiteral("keyselection"), new KeySelection({QStringLiteral("1"), {}}, {}, kiro.defaultParams(), kiro.id, 0)},
            {QStringLiteral("macro"), new MacroEditor(port, kiro.id)},
            {QStringLiteral("firmware"), new FirmUpdate(port, kiro.id)},
            {QStringLiteral("stick"), new StickAdjust(port, kiro.id)},
            {QStringLiteral("record"), new PointerEdit([] { return QList<PortInfo>(); })},
        };
        QStringList english;
        for (const auto &[name, screen] : screens) {
            QPointer<Screen> guard(screen);
            stack.open(screen);
            QTest::qWait(300);
            test::saveGrab(&stack, QStringLiteral("japanese-") + name);
            for (const QString &text : untranslated(&stack))
                english << name + QStringLiteral(": ") + text;
            if (guard)
                guard->finish();
            QTRY_VERIFY(!guard);
        }

        // A question and the backup choice over the home screen.
        auto asked = DialogUtilsGeneral::showEditingDialog(&stack, Translations::text(QStringLiteral("dialogDelete")));
        QTRY_VERIFY(stack.findChild<GeneralDialog *>());
        QList<BackupStore::Entry> backups{{QStringLiteral("/x"), QDateTime::currentDateTimeUtc(), 2}};
        auto picked = (new BackupPicker(&stack, backups))->run();
        QTRY_VERIFY(stack.findChild<BackupPicker *>());
        test::saveGrab(&stack, QStringLiteral("japanese-home-dialogs"));
        for (const QString &text : untranslated(&stack))
            english << QStringLiteral("home and dialogs: ") + text;
        stack.findChild<BackupPicker *>()->answer(QVariant());
        stack.findChild<GeneralDialog *>()->answer(QVariant());
        // Both awaiting coroutines end before their tasks go.
        QTRY_VERIFY(!stack.findChild<BackupPicker *>() && !stack.findChild<GeneralDialog *>());
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestJapaneseTexts)
#include "test_japanese_texts.moc"
