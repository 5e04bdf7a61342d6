#pragma once

#include "firmware/BootPortSearch.h"
#include "firmware/FlashCommand.h"
#include "firmware/FlashToolRun.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace qv {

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
    };
    Result result = Result::UnknownModel;
    QString bootPort;      // the port avrdude was given; "" for dfu-util
    ToolCommand command;   // what ran (empty when nothing ran)
    ToolRunResult run;
    LinkError touchError;  // the touch could not reach the device's port
    QString answeredModel; // for OtherDevice: the model the device gave

    // The catalogue entry the screen shows and how long.
    QString messageKey() const;
    int messageSeconds() const { return 10; }
};

// Unless the request names the boot port, the device's port is locked for the whole update and
// the device is asked "ready;" first: another model is never flashed with this model's image
// (OtherDevice). A device that gives no answer is still updated: broken firmware is what an
// update mends. Ravo: runs dfu-util on the image (no touch, no port list). The four avrdude models: finds the
// boot loader's port (unless the request names one), then runs avrdude on it; with no port found
// and none from earlier it stops before running anything. `onStep` tells the screen and the
// command line what is going on: "search" (touch and port search), then "flash".
QCoro::Task<FlashOutcome> flashFirmware(FlashRequest request, std::function<void(int percent)> onProgress = {},
                                        std::function<void(QString step)> onStep = {});

} // namespace qv
