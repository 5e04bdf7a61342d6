#pragma once

#include "firmware/BootPortSearch.h"
#include "firmware/FlashCommand.h"
#include "firmware/FlashToolRun.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace qv {

// A board restarts, re-enumerates and opens its port again within a few seconds of a flash.
inline constexpr int FlashComeBackMs = 20000;
// The pause between two "version;" questions while the device is not back yet.
inline constexpr int FlashComeBackPauseMs = 250;

// One firmware update of one device, shared by the firmware screen and `qvtool flash`.
struct FlashRequest
{
    QString portName;        // the device's port as listed
    QString modelId;         // decides the tool and the boot-port search
    QString imagePath;       // the image file to write
    QString updaterFolder;   // where avrdude, avrdude.conf and dfu-util lie
    FlashProgram program;    // the tool to run (prepareUpdaterTools); no path: the updater folder's
    QString earlierBootPort; // the boot port an earlier update found; used when none appears now
    QString bootPort;        // given by the user: no touch and no search
    int timeLimitMs = FlashTimeLimitMs;
    // How long the device may take to come back and answer "version;" after a flash.
    int comeBackMs = FlashComeBackMs;
    BootPortSeams seams;     // tests replace the port list and the touch
};

struct FlashOutcome
{
    enum class Result {
        Completed,
        UnknownModel,
        NoBootPort,
        ToolFailed,
        OtherDevice, // another model answered on the port: its board was not touched
        PortBusy,    // another program kept the port past the wait: nothing was touched
        NotBack,     // the tool succeeded but the device never answered "version;" afterwards
        OtherVersion, // the device came back running another version than the image's
    };
    Result result = Result::UnknownModel;
    QString bootPort;      // the port avrdude was given; "" for dfu-util
    ToolCommand command;   // what ran (empty when nothing ran)
    ToolRunResult run;
    LinkError touchError;  // the touch could not reach the device's port
    QString answeredModel; // for OtherDevice: the model the device gave
    int newVersion = -1;   // the image's version, told by its name; -1 when the name does not tell
    QString deviceVersion; // what the device answered to "version;" after the flash ("" none)

    // The catalogue entry the screen shows and how long. OtherVersion's entry takes the
    // device's version as its parameter.
    QString messageKey() const;
    int messageSeconds() const { return 10; }
};

// Unless the request names the boot port, the device's port is locked for the whole update and
// the device is asked "ready;" first: another model is never flashed with this model's image
// (OtherDevice). A device that gives no answer is still updated: broken firmware is what an
// update mends. Ravo: runs dfu-util on the image (no touch, no port list). The four avrdude models: finds the
// boot loader's port (unless the request names one), then runs avrdude on it; with no port found
// and none from earlier it stops before running anything. `onStep` tells the screen and the
// command line what is going on: "search" (touch and port search), "flash", then "comeback".
//
// After the tool succeeded the device is asked "version;" (on its own port, under the same lock)
// until it answers or `comeBackMs` ran out: only an answer with the image's version (or, for an
// image whose name tells no version, any answer) is Completed.
// The version in an image name that follows the model's firmware file names
// ("QV-Kiro-v31.hex" is 31); nothing for any other name.
std::optional<int> imageVersion(const QString &modelId, const QString &imagePath);

// Where a flash is, for the screen's progress: the tool's own percentage of the phase.
enum class FlashPhase { Writing, Verifying };
struct FlashPhasePercent
{
    FlashPhase phase = FlashPhase::Writing;
    int percent = 0;
};
// avrdude's overall progress counts writing as its first half and verifying as its second;
// dfu-util only writes.
FlashPhasePercent flashPhaseFor(FlashTool tool, int overallPercent);

QCoro::Task<FlashOutcome> flashFirmware(FlashRequest request, std::function<void(int percent)> onProgress = {},
                                        std::function<void(QString step)> onStep = {});

} // namespace qv
