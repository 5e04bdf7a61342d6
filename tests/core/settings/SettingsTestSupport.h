#pragma once

#include "SimDevice.h"
#include "catalog/ModelCatalog.h"
#include "platform/Delay.h"
#include "settings/SettingsModel.h"
#include "ScriptedPrompts.h"
#include "SimPaceDelaySource.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <memory>

namespace qv::test {

// A simulated device of one model with a settings model on its port.
struct SimSettings
{
    explicit SimSettings(const QString &model, QStringList simArgs = {})
        : modelId(model)
        , sim(model, simArgs)
    {
    }

    bool start(QString *error)
    {
        if (!sim.start()) {
            *error = sim.errorText();
            return false;
        }
        const ModelDescription *description = ModelCatalog::find(modelId);
        if (!description) {
            *error = QStringLiteral("unknown model");
            return false;
        }
        model = std::make_unique<SettingsModel>(*description, sim.portName());
        model->setPrompts(&prompts);
        return true;
    }

    // Reads a channel, then forgets what was received so far.
    void read(const QString &channel)
    {
        // A failed read shows up later as a refused write; say here why it failed.
        if (!QCoro::waitFor(model->changeChannel(channel)))
            qWarning("reading channel %s failed: %s", qPrintable(channel), qPrintable(model->message()));
        sent = sim.receivedCommands().size();
    }

    // What the device received since the last read().
    QStringList received(int atLeast = 0) const
    {
        sim.waitForCommands(sent + atLeast);
        return sim.receivedCommands().mid(sent);
    }

    // What the device received since the last read() and before a marker sent now: all of it,
    // proven by order (see SimDevice::commandsBeforeMarker).
    QStringList receivedBeforeMarker() const { return sim.commandsBeforeMarker().mid(sent); }

    QString modelId;
    SimDevice sim;
    ScriptedPrompts prompts;
    std::unique_ptr<SettingsModel> model;
    int sent = 0;
};

} // namespace qv::test
