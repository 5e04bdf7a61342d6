#include "device/DeviceTools.h"

#include "common/BaseFrame.h"
#include "common/TN.h"
#include "i18n/Translations.h"
#include "stick/StickAdjust.h"

#include <QVBoxLayout>

namespace qv {

namespace {

// Stands in for a tool that this build does not have yet: its title and a plain sentence.
class ToolPlaceholder : public BaseFrame
{
public:
    explicit ToolPlaceholder(DeviceMenuAction action)
        : m_action(action)
    {
        setObjectName(QStringLiteral("toolPlaceholder"));
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(40, 32, 40, 32);
        m_text = new TN(QString(), 15, QFont::Normal, Theme::mutedText, body);
        m_text->setObjectName(QStringLiteral("placeholderText"));
        column->addWidget(m_text);
        column->addStretch(1);
        setContent(body);
        retranslate();
    }

protected:
    void retranslate() override
    {
        setTitle(Translations::text(DeviceTools::textKey(m_action)));
        m_text->setText(Translations::text(QStringLiteral("main2.toolPending")));
    }

private:
    DeviceMenuAction m_action;
    TN *m_text = nullptr;
};

} // namespace

namespace DeviceTools {

Screen *open(DeviceMenuAction action, const DeviceToolContext &context)
{
    switch (action) {
    case DeviceMenuAction::StickAdjustment:
        return new StickAdjust(context.portName, context.modelId);
    case DeviceMenuAction::FirmwareUpdate: // FirmUpdate(portName, modelId)
    case DeviceMenuAction::MacroEditor:    // MacroEditor(portName, modelId, layoutLabels, params)
        return new ToolPlaceholder(action);
    case DeviceMenuAction::AllKeyClear:
        break;
    }
    return nullptr;
}

QString textKey(DeviceMenuAction action)
{
    switch (action) {
    case DeviceMenuAction::FirmwareUpdate:
        return QStringLiteral("main2.firmwareUpdate");
    case DeviceMenuAction::StickAdjustment:
        return QStringLiteral("main2.stickAdjustment");
    case DeviceMenuAction::MacroEditor:
        return QStringLiteral("main2.macroEditor");
    case DeviceMenuAction::AllKeyClear:
        return QStringLiteral("main2.allKeyClear");
    }
    return {};
}

QString objectName(DeviceMenuAction action)
{
    return textKey(action).mid(int(sizeof("main2.")) - 1);
}

} // namespace DeviceTools

} // namespace qv
