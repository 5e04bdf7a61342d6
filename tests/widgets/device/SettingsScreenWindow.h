#pragma once

// The window of one device screen, as the home screen opens it, for the settings screen tests.
#include "common/BaseFrame.h"
#include "common/DropdownItem.h"
#include "common/ChevronComboBox.h"
#include "common/ScreenStack.h"
#include "device/DeviceSetting.h"
#include "device/KeyButton.h"
#include "device/ModelSettingsScreen.h"
#include "settings/SettingsModel.h"

#include <QPointer>
#include <QTest>

namespace qv::test {

constexpr int ReadTimeoutMs = 20000;

// A window holding one device screen, as the home screen opens it.
struct SettingsScreenWindow
{
    SettingsScreenWindow(const QString &modelId, const QString &variant, const QString &portName)
    {
        stack.resize(1400, 980);
        stack.addWidget(new BaseFrame(QStringLiteral("home"), new QWidget));
        frame = new DeviceSetting(modelId, variant, portName);
        stack.open(frame);
        stack.show();
        screen = frame->findChild<ModelSettingsScreen *>();
    }

    SettingsModel *settings() const { return screen->settings(); }
    DropdownItem *dropdown(const QString &key) const
    {
        // The visible one: sensitivity selectors stand in all three mode panels.
        for (DropdownItem *item : screen->findChildren<DropdownItem *>(QStringLiteral("dropdown_") + key)) {
            if (item->isVisibleTo(screen))
                return item;
        }
        return nullptr;
    }
    void pick(const QString &key, const QString &entry) const
    {
        DropdownItem *item = dropdown(key);
        QVERIFY2(item, qPrintable(key));
        const int index = item->comboBox()->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        Q_EMIT item->comboBox()->activated(index);
    }
    KeyButton *key(const QString &slot) const
    {
        for (KeyButton *button : screen->keyButtons(slot)) {
            if (button->isVisibleTo(screen))
                return button;
        }
        return nullptr;
    }
    // Waits until the first read has filled the screen.
    bool read() const
    {
        return QTest::qWaitFor([this] { return settings()->message() == QStringLiteral("Key contents have been updated."); },
                               ReadTimeoutMs)
               && QTest::qWaitFor([this] { return !settings()->busy(); }, ReadTimeoutMs);
    }
    bool visible(const char *name) const
    {
        const QWidget *w = screen->findChild<QWidget *>(QLatin1String(name));
        return w && w->isVisibleTo(screen);
    }

    ScreenStack stack;
    QPointer<DeviceSetting> frame;
    QPointer<ModelSettingsScreen> screen;
};

} // namespace qv::test
