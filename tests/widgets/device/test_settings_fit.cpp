// Every settings screen in the smallest window (1200 x 720), in both languages and every mode
// panel set, against a simulated device: nothing scrolls sideways, nothing is cut at the right,
// and the message line stays in sight under the scrolling body. In a large window the screen
// stands in the middle.
#include "ScreenGrab.h"
#include "SimDevice.h"
#include "catalog/ModelCatalog.h"
#include "catalog/ScreenLayout.h"
#include "common/ChevronComboBox.h"
#include "common/DropdownItem.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "device/DeviceSetting.h"
#include "device/KeyButton.h"
#include "device/ModelSettingsScreen.h"
#include "home/WindowSetup.h"
#include "i18n/Translations.h"
#include "settings/SettingsModel.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using qv::test::SimDevice;

namespace {

constexpr int ReadTimeoutMs = 20000;

// Why the frame's body does not fit its width, or "" when it does.
QString sidewaysFault(BaseFrame *frame)
{
    QScrollArea *scroll = frame->scrollArea();
    QWidget *viewport = scroll->viewport();
    if (scroll->horizontalScrollBar()->isVisible())
        return QStringLiteral("a horizontal scroll bar");
    if (scroll->widget()->width() > viewport->width())
        return QStringLiteral("content %1 px wide in %2 px").arg(scroll->widget()->width()).arg(viewport->width());
    // Every control whole across the visible body, not cut by its parent either.
    for (QWidget *child : scroll->widget()->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(scroll->widget()))
            continue;
        const QRect shown(child->mapTo(viewport, QPoint()), child->size());
        if (shown.left() < 0 || shown.right() >= viewport->width())
            return QStringLiteral("%1 at x %2 to %3, the body is %4 px wide")
                .arg(child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                   : child->objectName())
                .arg(shown.left())
                .arg(shown.right())
                .arg(viewport->width());
    }
    auto *message = frame->findChild<TN *>(QStringLiteral("messageLine"));
    if (!message || !message->isVisible())
        return QStringLiteral("no message line in sight");
    if (scroll->isAncestorOf(message))
        return QStringLiteral("the message line scrolls with the body");
    if (!frame->rect().contains(QRect(message->mapTo(frame, QPoint()), message->size())))
        return QStringLiteral("the message line is outside the window");
    return {};
}

} // namespace

class TestSettingsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Translations::instance().setLocale(AppLocale::en); }
    void cleanup() { Translations::instance().setLocale(AppLocale::en); }

    void fitsSmallestWindow_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("variant");
        for (const ModelDescription &model : ModelCatalog::all()) {
            const ScreenLayout *layout = ScreenLayout::of(model);
            if (!layout)
                continue;
            for (const QString &variant : layout->variantsShown(model))
                QTest::newRow(qPrintable(model.id + u' ' + variant)) << model.id << variant;
        }
    }

    void fitsSmallestWindow()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, variant);
        const ScreenLayout *layout = ScreenLayout::find(modelId);
        QVERIFY(layout);
        const bool mirrored = layout->isMirrored(variant);
        SimDevice sim(modelId, {QStringLiteral("--direction"), mirrored ? QStringLiteral("1") : QStringLiteral("0")});
        QVERIFY2(sim.start(), qPrintable(sim.errorText()));

        ScreenStack stack;
        stack.resize(WindowSetup::kMinimumSize);
        QPointer<DeviceSetting> frame = new DeviceSetting(modelId, variant, sim.portName());
        stack.open(frame);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QCOMPARE(stack.size(), WindowSetup::kMinimumSize);
        SettingsModel *settings = frame->findChild<ModelSettingsScreen *>()->settings();
        const QString firstKey = ModelCatalog::find(modelId)->functions.first();
        QTRY_VERIFY_WITH_TIMEOUT(!settings->keyTexts().value(firstKey).isEmpty()
                                     && !settings->busy(),
                                 ReadTimeoutMs);

        // Each set of mode panels is as wide as it is; the screen fits with every one.
        QList<int> modes{-1};
        if (layout->hasModePanels && layout->modePanel.followsMode)
            modes = {0, 2, 3};
        for (int mode : modes) {
            if (mode >= 0 && settings->param(QStringLiteral("mode")) != mode) {
                DropdownItem *item = frame->findChild<DropdownItem *>(QStringLiteral("dropdown_mode"));
                QVERIFY(item);
                Q_EMIT item->comboBox()->activated(mode);
                QTRY_VERIFY_WITH_TIMEOUT(settings->param(QStringLiteral("mode")) == mode && !settings->busy(),
                                         ReadTimeoutMs);
            }
            for (AppLocale locale : {AppLocale::en, AppLocale::ja}) {
                Translations::instance().setLocale(locale);
                // The texts of the other language are laid out before anything is measured.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                const QString where = QStringLiteral("mode %1, %2").arg(mode).arg(locale == AppLocale::ja ? "ja" : "en");
                QTRY_VERIFY2(sidewaysFault(frame).isEmpty(), qPrintable(where + QStringLiteral(": ") + sidewaysFault(frame)));
                qv::test::saveGrab(&stack, QStringLiteral("fit-%1-%2-%3-%4")
                                               .arg(modelId, variant)
                                               .arg(mode)
                                               .arg(locale == AppLocale::ja ? "ja" : "en"));
            }
        }
        // The keys narrow only as far as they still show their slot and some of what they send.
        for (KeyButton *key : frame->findChildren<KeyButton *>())
            QVERIFY2(!key->isVisibleTo(frame) || key->width() >= KeyButton::MinimumWidth, qPrintable(key->slotName()));
    }

    // With room to spare the screen stands in the middle, its keys at their full width.
    void centredInLargeWindow()
    {
        ScreenStack stack;
        stack.resize(WindowSetup::kMaximumSize);
        QPointer<DeviceSetting> frame =
            new DeviceSetting(QStringLiteral("qv-kiro"), QStringLiteral("std"), QStringLiteral("/nonexistent/port"));
        stack.open(frame);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QWidget *content = frame->scrollArea()->widget();
        QRect used;
        for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                used |= child->geometry();
        }
        QVERIFY(!used.isEmpty());
        const int leftGap = used.left();
        const int rightGap = content->width() - 1 - used.right();
        QVERIFY2(leftGap > 200, qPrintable(QString::number(leftGap)));
        QVERIFY2(qAbs(leftGap - rightGap) <= 2, qPrintable(QStringLiteral("%1 against %2").arg(leftGap).arg(rightGap)));
        for (KeyButton *key : frame->findChildren<KeyButton *>())
            QVERIFY2(!key->isVisibleTo(frame) || key->width() == key->sizeHint().width(), qPrintable(key->slotName()));
    }
};

QTEST_MAIN(TestSettingsFit)
#include "test_settings_fit.moc"
