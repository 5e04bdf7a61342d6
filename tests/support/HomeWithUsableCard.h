#pragma once

// The home screen with one usable identification card: a simulated Kiro at firmware 30 behind
// the one candidate port, and a vendor server that knows 30 is the newest (only then is a card
// usable). For tests with screens (they link qvwidgets).
//
//     test::HomeWithUsableCard home;
//     QVERIFY2(home.start(), qPrintable(home.errorText()));
//     DeviceCheck *card = nullptr;
//     QTRY_VERIFY_WITH_TIMEOUT((card = home.readyCard()), ReadTimeoutMs);
#include "CandidatePort.h"
#include "LocalVendorServer.h"
#include "SimDevice.h"
#include "common/ScreenStack.h"
#include "home/DeviceCheck.h"
#include "home/ExampleApp.h"

namespace qv::test {

class HomeWithUsableCard
{
public:
    // Starts the server and the simulator and shows the home screen at 1200 x 720, with its
    // checks begun at once. False with errorText() when something could not start.
    bool start()
    {
        if (!server.start()) {
            m_error = QStringLiteral("the local vendor server did not start");
            return false;
        }
        server.exportBaseUrl();
        server.setModelLatestVersion(QStringLiteral("qv-kiro"), 30);
        if (!sim.start()) {
            m_error = sim.errorText();
            return false;
        }
        const QString port = sim.portName();
        stack.resize(1200, 720);
        home = new ExampleApp([port] { return QList<PortInfo>{candidatePort(port)}; }, {}, nullptr,
                              ExampleApp::ChecksStart::AtOnce);
        stack.addWidget(home);
        stack.show();
        return true;
    }
    QString errorText() const { return m_error; }
    QString port() const { return sim.portName(); }

    // The card once its identification has ended; null before.
    DeviceCheck *readyCard() const
    {
        auto *card = home ? home->findChild<DeviceCheck *>() : nullptr;
        return card && !card->isRunning() ? card : nullptr;
    }

    LocalVendorServer server;
    SimDevice sim{QStringLiteral("qv-kiro"), {QStringLiteral("--version"), QStringLiteral("30")}};
    // Last, so the screens go before the device and the server they talk to.
    ScreenStack stack;
    ExampleApp *home = nullptr;

private:
    QString m_error;
};

} // namespace qv::test
