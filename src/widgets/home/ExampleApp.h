#pragma once

#include "common/BaseFrame.h"
#include "link/PortList.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <functional>

class QVBoxLayout;

namespace qv {

class DropdownItem;
class PortWatcher;
class LinkButton;
class OverlayLoading;
class TN;

// The home screen: the blue panel with the logo, the tool's version, the links and the
// language selector; one identification card per candidate port, or the line that no device
// was found; a refresh button; the busy overlay until the first card has finished.
class ExampleApp : public BaseFrame
{
    Q_OBJECT
public:
    using PortLister = std::function<QList<PortInfo>()>;
    // Makes the card of a candidate port; the card has a signal loadingFinished().
    using CardMaker = std::function<QWidget *(const QString &portName)>;

    // When the port enumeration and the tool update check begin. At start the window is drawn
    // first: the enumeration and the HTTPS request (which loads the TLS libraries) then come
    // while the user already sees the screen under its overlay.
    enum class ChecksStart { AtOnce, AfterFirstPaint };

    // `listPorts` and `makeCard` replace the port enumeration and the identification card
    // (tests); by default the system's ports and DeviceCheck. Without `listPorts` the screen
    // follows the shared port watcher: cards come and go with their ports.
    explicit ExampleApp(PortLister listPorts = {}, CardMaker makeCard = {}, QWidget *parent = nullptr,
                        ChecksStart checksStart = ChecksStart::AtOnce);

    bool isLoading() const { return m_loading; }
    bool deviceFound() const { return m_deviceFound; }
    int languageIndex() const { return m_languageIndex; }
    int latestToolVersion() const { return m_latestToolVersion; }
    bool newerTool() const { return m_newerTool; }
    // The check for a newer tool has ended, whatever it found (tests wait for it).
    bool toolVersionChecked() const { return m_toolVersionChecked; }
    QStringList portNames() const;
    QList<QWidget *> cards() const;

    void changeLoading(bool value);
    // Cards follow `watcher`'s ports from now on (null: none; tests give their own).
    void setPortWatcher(PortWatcher *watcher);
    void changeLanguage(const QString &key, const QString &entry);
    // Drops every card, waits a second and enumerates again.
    QCoro::Task<void> refresh();

Q_SIGNALS:
    // The enumeration has been done and drawn (tests and screenshots wait for it).
    void portsShown();
    // The first paint has happened (with ChecksStart::AfterFirstPaint), just before the checks
    // begin: the moment for start-up work the first frame does not need.
    void firstPainted();

protected:
    void retranslate() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void firstPaintSeen();

private Q_SLOTS:
    void cardFinished();

private:
    QWidget *buildPanel();
    QWidget *buildDeviceArea();
    void initPorts();
    void startChecks();
    void langCheck();
    QCoro::Task<void> verCheck();
    void openRecordEditor();
    // Puts the state on screen: cards or the no-device line, the newer-tool line, the overlay.
    void render();
    void dropCards();
    void addCard(const PortInfo &port);
    void portAdded(const PortInfo &port);
    void portRemoved(const PortInfo &port);

    bool m_followsSystem = false; // no lister given: the system's ports, followed by the watcher
    PortLister m_listPorts;
    CardMaker m_makeCard;
    bool m_loading = false;
    bool m_checksPending = false;
    bool m_listed = false;     // an enumeration has been shown; a refresh clears it until the next
    QPointer<PortWatcher> m_watcher;
    QList<PortInfo> m_ports;
    bool m_deviceFound = false;
    int m_languageIndex = 0;
    int m_latestToolVersion = 1;
    bool m_newerTool = false;
    bool m_toolVersionChecked = false;

    TN *m_settingTool = nullptr;
    TN *m_latestLine = nullptr;
    LinkButton *m_officialWeb = nullptr;
    LinkButton *m_toolDownload = nullptr;
    DropdownItem *m_language = nullptr;
    TN *m_noDevice = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QList<QPointer<QWidget>> m_cards;
    OverlayLoading *m_overlay = nullptr;
};

} // namespace qv
