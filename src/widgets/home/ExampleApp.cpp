#include "home/ExampleApp.h"

#include "common/FocusRing.h"
#include "common/DropdownItem.h"
#include "common/OverlayLoading.h"
#include "common/Picture.h"
#include "common/ScreenStack.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "home/DeviceCheck.h"
#include "home/LinkButton.h"
#include "home/QvLogo.h"
#include "i18n/LanguagePreference.h"
#include "i18n/Translations.h"
#include "link/PortWatcher.h"
#include "record/PointerEdit.h"
#include "platform/BuildSettings.h"
#include "platform/Delay.h"
#include "platform/ToolUpdateFile.h"
#include "platform/WebAccess.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace qv {

namespace {

constexpr int kPanelWidth = 250;
constexpr int kDeviceAreaWidth = 800;
constexpr int kRefreshPauseMs = 1000;

QString textOf(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

// The round refresh button at the bottom right. Painted here instead of through a style sheet,
// which would bring Qt's style sheet machinery into the app's start.
class RefreshButton : public QToolButton
{
public:
    RefreshButton()
    {
        setObjectName(QStringLiteral("refreshButton"));
        setFixedSize(56, 56);
        setProperty(FocusRing::RoundProperty, true);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        const QIcon icon = Picture::icon(QStringLiteral(":/asset/img/refresh.png"));
        if (icon.isNull())
            setText(QStringLiteral("↻"));
        setIcon(icon);
        setIconSize(QSize(26, 26));
        QFont glyph = font();
        glyph.setPixelSize(24);
        setFont(glyph);
        retranslate();
    }

protected:
    // A picture alone says nothing to a screen reader or to a user who hovers over it.
    void retranslate()
    {
        const QString text = Translations::text(QStringLiteral("main.refresh"));
        setToolTip(text);
        setAccessibleName(text);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QToolButton::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? Theme::lightBlue : Theme::panelBlue);
        p.drawEllipse(QRectF(rect()));
        if (!icon().isNull()) {
            const QSize size = iconSize();
            icon().paint(&p, QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        } else {
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, text());
        }
    }
};

// The white, rounded box around the language selector (painted, for the same reason).
class WhiteBox : public QFrame
{
public:
    explicit WhiteBox(QWidget *parent)
        : QFrame(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::nearBlack, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

ExampleApp::ExampleApp(PortLister listPorts, CardMaker makeCard, QWidget *parent, ChecksStart checksStart)
    : BaseFrame(parent)
    , m_followsSystem(!listPorts)
    , m_listPorts(listPorts ? std::move(listPorts) : PortLister(&listPresentPorts))
    , m_makeCard(makeCard ? std::move(makeCard)
                          : CardMaker([](const QString &portName) { return new DeviceCheck(portName); }))
{
    setObjectName(QStringLiteral("exampleApp"));
    setBackVisible(false);

    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildPanel());
    layout->addWidget(buildDeviceArea(), 0, Qt::AlignTop);
    layout->addStretch(1);
    setContent(content);

    QAbstractButton *refreshButton = new RefreshButton;
    connect(refreshButton, &QAbstractButton::clicked, this, [this] { [[maybe_unused]] auto task = refresh(); });
    setFloatingButton(refreshButton);
    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, refreshButton, &QAbstractButton::click);

    m_overlay = new OverlayLoading(this);

    retranslate();
    langCheck();
    if (checksStart == ChecksStart::AtOnce) {
        startChecks();
    } else {
        // Drawn under the overlay, as during an enumeration, until the checks have begun.
        m_checksPending = true;
        content->installEventFilter(this);
        m_overlay->installEventFilter(this);
        changeLoading(true);
    }
}

bool ExampleApp::event(QEvent *event)
{
    if (event->type() == QEvent::Paint)
        firstPaintSeen();
    return BaseFrame::event(event);
}

// With no scroll bar showing, the body and the overlay can cover the frame entirely, so the
// frame itself may never paint: the first paint of any of them counts.
bool ExampleApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && (watched == scrollArea()->viewport() || watched == content() || watched == m_overlay))
        firstPaintSeen();
    return BaseFrame::eventFilter(watched, event);
}

void ExampleApp::firstPaintSeen()
{
    if (!m_checksPending)
        return;
    m_checksPending = false;
    // Queued, so this paint reaches the screen before the enumeration runs.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT firstPainted();
        startChecks();
    });
}

void ExampleApp::startChecks()
{
    // Made here, not before: its first listing is a port enumeration, which comes after the
    // first paint at start.
    if (m_followsSystem && !m_watcher)
        setPortWatcher(PortWatcher::shared());
    initPorts();
    [[maybe_unused]] auto versionCheck = verCheck();
}

QWidget *ExampleApp::buildPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("bluePanel"));
    // Full height of the body, so the language selector stays in sight without scrolling.
    panel->setFixedWidth(kPanelWidth);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Theme::panelBlue);
    panel->setPalette(pal);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(25, 36, 25, 24);
    column->setSpacing(0);

    auto *logo = new QvLogo(panel);
    connect(logo, &QvLogo::recordEditorRequested, this, &ExampleApp::openRecordEditor);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    m_settingTool = new TN(QString(), 18, QFont::DemiBold, Qt::white, panel);
    m_settingTool->setObjectName(QStringLiteral("settingTool"));
    column->addWidget(m_settingTool, 0, Qt::AlignHCenter);
    column->addSpacing(2);
    auto *version = new TN(QStringLiteral("ver. %1").arg(ToolUpdateFile::kToolVersion), 16,
                           QFont::Normal, Qt::white, panel);
    version->setObjectName(QStringLiteral("toolVersion"));
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_latestLine = new TN(QString(), 14, QFont::DemiBold, Theme::accentYellow, panel);
    m_latestLine->setObjectName(QStringLiteral("latestVersion"));
    m_latestLine->setAlignment(Qt::AlignHCenter);
    m_latestLine->setWordWrap(true);
    m_latestLine->setFixedWidth(200);
    m_latestLine->hide();
    column->addWidget(m_latestLine, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    const QString base = BuildSettings::vendorBaseUrl();
    m_officialWeb = new LinkButton(QString(), QStringLiteral(":/asset/img/link/home.png"), base + u'/', panel);
    m_officialWeb->setObjectName(QStringLiteral("officialWeb"));
    m_toolDownload = new LinkButton(QString(), QStringLiteral(":/asset/img/link/hammer.png"),
                                    base + QStringLiteral("/download/"), panel);
    m_toolDownload->setObjectName(QStringLiteral("toolDownload"));
    auto *youtube = new LinkButton(QStringLiteral("YouTube"), QStringLiteral(":/asset/img/link/youtube.png"),
                                   BuildSettings::youtubeUrl(), panel);
    youtube->setObjectName(QStringLiteral("youtube"));
    auto *twitter = new LinkButton(QStringLiteral("Twitter"), QStringLiteral(":/asset/img/link/twitter.png"),
                                   BuildSettings::twitterUrl(), panel);
    twitter->setObjectName(QStringLiteral("twitter"));
    for (LinkButton *link : {m_officialWeb, m_toolDownload, youtube, twitter}) {
        column->addWidget(link, 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }

    column->addStretch(1);
    auto *caption = new TN(QStringLiteral("Language/言語"), 12, QFont::DemiBold, Qt::white, panel);
    column->addWidget(caption, 0, Qt::AlignHCenter);
    column->addSpacing(6);

    auto *languageBox = new WhiteBox(panel);
    languageBox->setObjectName(QStringLiteral("languageBox"));
    languageBox->setFixedSize(180, 50);
    auto *boxLayout = new QVBoxLayout(languageBox);
    boxLayout->setContentsMargins(2, 0, 2, 0);
    const QStringList languages = LanguagePreference::arrayLanguage();
    m_language = new DropdownItem([this](const QString &key, const QString &entry) { changeLanguage(key, entry); },
                                  QStringLiteral("language"), languages, languages.at(m_languageIndex));
    m_language->setCaption(QStringLiteral("Language/言語"));
    boxLayout->addWidget(m_language, 0, Qt::AlignVCenter);
    column->addWidget(languageBox, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    return panel;
}

QWidget *ExampleApp::buildDeviceArea()
{
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("deviceArea"));
    area->setFixedWidth(kDeviceAreaWidth);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(16);

    m_noDevice = new TN(QString(), 14, QFont::DemiBold, Theme::nearBlack, area);
    m_noDevice->setObjectName(QStringLiteral("noDevice"));
    m_noDevice->hide();
    column->addWidget(m_noDevice);

    m_cardLayout = new QVBoxLayout;
    m_cardLayout->setSpacing(16);
    column->addLayout(m_cardLayout);
    column->addStretch(1);
    return area;
}

QStringList ExampleApp::portNames() const
{
    QStringList names;
    for (const PortInfo &port : m_ports)
        names << port.name;
    return names;
}

QList<QWidget *> ExampleApp::cards() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &card : m_cards) {
        if (card)
            list << card;
    }
    return list;
}

void ExampleApp::setPortWatcher(PortWatcher *watcher)
{
    if (m_watcher)
        m_watcher->disconnect(this);
    m_watcher = watcher;
    if (!watcher)
        return;
    connect(watcher, &PortWatcher::portAdded, this, &ExampleApp::portAdded);
    connect(watcher, &PortWatcher::portRemoved, this, &ExampleApp::portRemoved);
}

void ExampleApp::portAdded(const PortInfo &port)
{
    // Before the first enumeration and during a refresh's pause the next listing brings it.
    if (!m_listed || !port.candidate || portNames().contains(port.name))
        return;
    m_ports << port;
    m_deviceFound = true;
    // The card identifies its device at once; the screen stays usable meanwhile.
    addCard(port);
    render();
}

void ExampleApp::portRemoved(const PortInfo &port)
{
    if (!m_listed)
        return;
    m_ports.removeIf([&](const PortInfo &p) { return p.name == port.name; });
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        QPointer<QWidget> card = m_cards.at(i);
        if (!card || card->property("portName").toString() != port.name)
            continue;
        m_cards.removeAt(i);
        card->disconnect(this);
        delete card.data();
        break;
    }
    m_deviceFound = std::any_of(m_ports.cbegin(), m_ports.cend(), [](const PortInfo &p) { return p.candidate; });
    // The card the overlay waited for may be the one that went.
    if (m_loading && m_cards.isEmpty())
        m_loading = false;
    render();
}

void ExampleApp::initPorts()
{
    m_deviceFound = false;
    m_loading = true;
    render();
    m_listed = true;
    m_ports = m_listPorts();
    m_deviceFound = std::any_of(m_ports.cbegin(), m_ports.cend(), [](const PortInfo &p) { return p.candidate; });
    // With cards, the overlay stays until the first card has finished its run.
    if (!m_deviceFound)
        m_loading = false;
    render();
    Q_EMIT portsShown();
}

void ExampleApp::langCheck()
{
    m_languageIndex = LanguagePreference::storedIndex();
    Translations::instance().setLocale(LanguagePreference::localeOfIndex(m_languageIndex));
    retranslate();
}

QCoro::Task<void> ExampleApp::verCheck()
{
    const QPointer<ExampleApp> self(this);
    // Every way out of the check ends it.
    struct Ended
    {
        QPointer<ExampleApp> app;
        ~Ended()
        {
            if (app)
                app->m_toolVersionChecked = true;
        }
    } ended{self};
    QString text;
    try {
        text = co_await fetchWebData(BuildSettings::vendorBaseUrl() + ToolUpdateFile::path());
    } catch (const std::exception &e) {
        // A body that is not text ends the check; the home screen stays as it is.
        std::printf("%s\n", e.what());
        co_return;
    }
    if (!self || text.isEmpty())
        co_return;
    const std::optional<int> latest = ToolUpdateFile::latestVersion(text);
    if (!latest)
        co_return;
    m_latestToolVersion = *latest;
    if (ToolUpdateFile::isNewer(*latest)) {
        m_newerTool = true;
        retranslate();
    }
}

void ExampleApp::changeLanguage(const QString &, const QString &entry)
{
    const int index = LanguagePreference::arrayLanguage().indexOf(entry);
    if (index < 0)
        return;
    m_languageIndex = index;
    LanguagePreference::store(index);
    // Redraws every open screen, this one included.
    Translations::instance().setLocale(LanguagePreference::localeOfIndex(index));
    retranslate();
}

void ExampleApp::changeLoading(bool value)
{
    m_loading = value;
    render();
}

void ExampleApp::cardFinished()
{
    changeLoading(false);
}

QCoro::Task<void> ExampleApp::refresh()
{
    const QPointer<ExampleApp> self(this);
    m_loading = true;
    m_listed = false;
    m_ports.clear();
    m_deviceFound = false;
    render();
    co_await waitMs(kRefreshPauseMs);
    if (!self)
        co_return;
    initPorts();
}

void ExampleApp::openRecordEditor()
{
    if (ScreenStack *stack = ScreenStack::of(this))
        stack->open(new PointerEdit(m_listPorts));
}

void ExampleApp::dropCards()
{
    // Deleting a card ends its part: its signals go with it, and its run stops at its next
    // step, before any new card for the same port starts.
    const QList<QPointer<QWidget>> dropped = std::exchange(m_cards, {});
    for (const QPointer<QWidget> &card : dropped) {
        if (!card)
            continue;
        card->disconnect(this); // not even a signal from its destructor reaches this screen
        delete card.data();
    }
}

void ExampleApp::addCard(const PortInfo &port)
{
    QWidget *card = m_makeCard(port.name);
    // The watcher's removal finds the card by it, whatever type of card it is.
    card->setProperty("portName", port.name);
    // By name, so any card type with the signal will do.
    connect(card, SIGNAL(loadingFinished()), this, SLOT(cardFinished()));
    m_cardLayout->addWidget(card);
    m_cards << card;
}

void ExampleApp::render()
{
    if (m_ports.isEmpty() || !m_deviceFound) {
        dropCards();
    } else if (m_cards.isEmpty()) {
        for (const PortInfo &port : std::as_const(m_ports)) {
            if (port.candidate)
                addCard(port);
        }
    }
    // The no-device line only once an enumeration has found nothing, not during a refresh.
    m_noDevice->setVisible(!m_deviceFound && !m_loading);
    m_overlay->setLoading(m_loading);
}

void ExampleApp::retranslate()
{
    setTitle(textOf("main.selectDevice"));
    m_settingTool->setText(textOf("main.settingTool"));
    m_officialWeb->setText(textOf("main.officialWeb"));
    m_toolDownload->setText(textOf("main.toolDownload"));
    m_noDevice->setText(textOf("main.noDevice"));
    m_latestLine->setText(Translations::text(QStringLiteral("main.latestVersion"), m_latestToolVersion));
    m_latestLine->setVisible(m_newerTool);
    m_language->setSelected(LanguagePreference::arrayLanguage().at(m_languageIndex));
}

} // namespace qv
