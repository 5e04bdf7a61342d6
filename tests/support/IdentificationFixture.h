#pragma once

#include "LocalVendorServer.h"
#include "RecordingDelaySource.h"

#include "platform/UserFiles.h"

#include <QDir>

namespace qv::test {

// Where every identification test starts: an empty user folder, recorded (skipped) waits and a
// local vendor server exported as the vendor base URL. Make one in init(), drop it in cleanup().
class IdentificationFixture
{
public:
    IdentificationFixture()
    {
        QDir(currentFolderPath()).removeRecursively();
        m_started = server.start();
        if (m_started)
            server.exportBaseUrl();
    }

    bool started() const { return m_started; }

    RecordingDelaySource delays;
    LocalVendorServer server;

private:
    bool m_started = false;
};

} // namespace qv::test
