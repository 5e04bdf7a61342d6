/*
 * Turns a device's settings into a saved or printed sheet, with a preview. Saving and printing run
 * as coroutines: each waits for its dialog, then asks source() for the data, the channel given to
 * the constructor or a fresh read of all channels, and hands it to SheetExport. m_shown serves
 * both the preview and the single-channel output, and gets its macros once, from whichever of
 * lookUpMacros() and source() has the user folder first. The screen may be destroyed during a
 * wait, so the coroutines hold a QPointer to it and check it before using members again.
 */
#include "sheet/SheetScreen.h"

#include "SheetReader.h"
#include "catalog/ModelCatalog.h"
#include "common/ChevronComboBox.h"
#include "common/ColorButton.h"
#include "common/DropdownItem.h"
#include "common/OverlayLoading.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"
#include "macro/MacroStore.h"
#include "platform/UserFiles.h"
#include "sheet/SheetPreview.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qv {

namespace {

// The index of an entry is cast to SheetFormat when the user picks it, and save() uses that number
// to index Suffixes. The two lists and the enum must therefore keep the same order.
const QStringList FormatEntries{QStringLiteral("PDF"), QStringLiteral("SVG"), QStringLiteral("PNG (300 dpi)")};
const QStringList PaperEntries{QStringLiteral("A4"), QStringLiteral("US Letter")};
const QStringList Suffixes{QStringLiteral("pdf"), QStringLiteral("svg"), QStringLiteral("png")};

ColorButton *actionButton(const QString &objectName, QWidget *parent)
{
    auto *button = new ColorButton(QString(), Theme::panelBlue, parent);
    button->setObjectName(objectName);
    button->setFixedSize(160, 40);
    return button;
}

QString t(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

} // namespace

// The model is kept by reference and m_shown points at it as well, so the description must outlive
// the screen.
SheetScreen::SheetScreen(QString portName, const ModelDescription &model, QString variant, SheetChannel shown,
                         QWidget *parent)
    : BaseFrame(parent)
    , m_portName(std::move(portName))
    , m_model(model)
    , m_variant(std::move(variant))
    , m_paperChoice(SheetPainter::paperFor(QLocale::system()))
{
    setObjectName(QStringLiteral("sheetScreen"));
    m_shown.model = &m_model;
    m_shown.variant = m_variant;
    m_shown.date = QDate::currentDate();
    m_shown.firmwareVersion = shown.params.value(QStringLiteral("version"));
    if (shown.params.contains(QStringLiteral("keyboard")))
        m_shown.keyboard = shown.params.value(QStringLiteral("keyboard"));
    m_shown.channels = {shown};
    // The widgets must exist before retranslate() and showPreview() use them. The overlay is made
    // after the content because Qt stacks later children above earlier ones.
    setContent(buildBody());
    m_overlay = new OverlayLoading(this);
    retranslate();
    showPreview();
    // The task is dropped but goes on by itself; the preview shows at once and is drawn again when
    // the macros arrive.
    lookUpMacros();
}

QCoro::Task<void> SheetScreen::lookUpMacros()
{
    QPointer<SheetScreen> self(this);
    const QString userFolder = co_await getCurrentFolder();
    // source() can have added the macros during this wait; the flag keeps them from being added
    // twice.
    if (!self || m_macrosLooked)
        co_return;
    m_shown.addMacrosFrom(MacroStore::folderFor(userFolder, m_model.id));
    m_macrosLooked = true;
    showPreview();
}

QWidget *SheetScreen::buildBody()
{
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(32, 24, 32, 24);
    row->setSpacing(32);

    auto *controls = new QVBoxLayout;
    controls->setSpacing(10);
    m_scopeHeading = new TN(QString(), 15, QFont::DemiBold, Theme::nearBlack, body);
    controls->addWidget(m_scopeHeading);
    m_thisChannel = new QRadioButton(body);
    m_thisChannel->setObjectName(QStringLiteral("thisChannel"));
    m_thisChannel->setChecked(true);
    m_allChannels = new QRadioButton(body);
    m_allChannels->setObjectName(QStringLiteral("allChannels"));
    // A model with one channel has nothing more to read.
    m_allChannels->setEnabled(m_model.channels.size() > 1);
    controls->addWidget(m_thisChannel);
    controls->addWidget(m_allChannels);

    m_formatHeading = new TN(QString(), 15, QFont::DemiBold, Theme::nearBlack, body);
    controls->addWidget(m_formatHeading);
    m_format = new DropdownItem(
        [this](const QString &, const QString &entry) {
            // indexOf() gives -1 for an entry that is not in the list, and max() turns that into
            // 0, the first format. SVG gives 1.
            m_formatChoice = SheetFormat(std::max(0, int(FormatEntries.indexOf(entry))));
            m_format->setSelected(entry);
        },
        QStringLiteral("format"), FormatEntries, FormatEntries.first(), false, body);
    m_format->setObjectName(QStringLiteral("sheetFormat"));
    m_format->setFixedWidth(200);
    controls->addWidget(m_format);

    m_paperHeading = new TN(QString(), 15, QFont::DemiBold, Theme::nearBlack, body);
    controls->addWidget(m_paperHeading);
    m_paper = new DropdownItem(
        [this](const QString &, const QString &entry) {
            m_paperChoice = entry == PaperEntries.at(1) ? SheetPaper::Letter : SheetPaper::A4;
            m_paper->setSelected(entry);
            // The paper changes the page that the preview draws. The format does not, so its
            // handler leaves the preview alone.
            showPreview();
        },
        QStringLiteral("paper"), PaperEntries, PaperEntries.at(m_paperChoice == SheetPaper::Letter ? 1 : 0), false, body);
    m_paper->setObjectName(QStringLiteral("sheetPaper"));
    m_paper->setFixedWidth(200);
    controls->addWidget(m_paper);

    controls->addSpacing(12);
    m_save = actionButton(QStringLiteral("saveSheet"), body);
    m_printer = actionButton(QStringLiteral("printToPrinter"), body);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_printer, &QPushButton::clicked, this, [this] { print(); });
    controls->addWidget(m_save);
    controls->addWidget(m_printer);
    m_message = new TN(QString(), 14, QFont::Medium, Theme::nearBlack, body);
    m_message->setObjectName(QStringLiteral("sheetMessage"));
    m_message->setWordWrap(true);
    m_message->setFixedWidth(320);
    controls->addWidget(m_message);
    controls->addStretch(1);
    row->addLayout(controls);

    m_preview = new SheetPreview(body);
    m_preview->setMinimumSize(440, 600);
    row->addWidget(m_preview, 1);
    return body;
}

void SheetScreen::retranslate()
{
    setTitle(t("sheet.title"));
    m_scopeHeading->setText(t("main2.channel"));
    m_thisChannel->setText(t("sheet.thisChannel"));
    m_allChannels->setText(t("sheet.allChannels"));
    m_formatHeading->setText(t("sheet.format"));
    m_format->setCaption(t("sheet.format"));
    m_paperHeading->setText(t("sheet.paper"));
    m_paper->setCaption(t("sheet.paper"));
    m_save->setLabel(t("sheet.save"));
    m_save->setAccessibleName(t("sheet.save"));
    m_printer->setLabel(t("sheet.printer"));
    m_printer->setAccessibleName(t("sheet.printer"));
    m_preview->setAccessibleName(t("sheet.preview"));
    m_preview->update();
}

QString SheetScreen::message() const
{
    return m_message->text();
}

bool SheetScreen::allChannels() const
{
    return m_allChannels->isChecked();
}

SheetFormat SheetScreen::format() const
{
    return m_formatChoice;
}

SheetPaper SheetScreen::paper() const
{
    return m_paperChoice;
}

// m_shown holds exactly one channel, hence index 0. The preview stays on it even when all channels
// are chosen, as those are read only when saving or printing.
void SheetScreen::showPreview()
{
    m_preview->show(m_shown, 0, m_paperChoice);
}

// Indexes into the source, not the model's channel list: three channels give 0, 1, 2, and an empty
// source gives an empty list.
QList<int> SheetScreen::channelsOf(const SheetSource &source) const
{
    QList<int> all;
    for (int i = 0; i < source.channels.size(); ++i)
        all.append(i);
    return all;
}

QCoro::Task<std::optional<SheetSource>> SheetScreen::source()
{
    QPointer<SheetScreen> self(this);
    const QString userFolder = co_await getCurrentFolder();
    if (!self)
        co_return std::nullopt;
    if (!m_macrosLooked) {
        m_shown.addMacrosFrom(MacroStore::folderFor(userFolder, m_model.id));
        m_macrosLooked = true;
        showPreview();
    }
    if (!allChannels())
        co_return m_shown;

    // The reader lives in the coroutine's frame, so it survives the wait below, and its connection
    // to the overlay ends with it.
    SheetReader reader(m_model, m_portName);
    connect(&reader, &SheetReader::progress, m_overlay, &OverlayLoading::setProgress);
    m_overlay->setLoading(true);
    m_message->setText(t("sheet.reading"));
    std::optional<SheetSource> read = co_await reader.read(m_model.channels, m_variant);
    if (!self)
        co_return std::nullopt;
    // Lifted before the result is looked at, so that a failed read does not leave the screen
    // covered.
    m_overlay->setLoading(false);
    if (!read) {
        m_message->setColor(Theme::errorRed);
        m_message->setText(t("sheet.readFailed"));
        co_return std::nullopt;
    }
    m_message->setText(QString());
    // The fresh read is a separate source from m_shown and needs its own macros; m_macrosLooked
    // does not cover it.
    read->addMacrosFrom(MacroStore::folderFor(userFolder, m_model.id));
    co_return read;
}

// The path is taken by value because the coroutine can outlive the caller's string. False means
// the screen has gone, the read failed (source() has then set the message) or the file could not
// be written.
QCoro::Task<bool> SheetScreen::saveTo(QString path)
{
    QPointer<SheetScreen> self(this);
    const std::optional<SheetSource> sheet = co_await source();
    if (!self || !sheet)
        co_return false;
    const bool written = SheetExport::write(*sheet, channelsOf(*sheet), m_formatChoice, m_paperChoice, path, nullptr);
    m_message->setColor(written ? Theme::nearBlack : Theme::errorRed);
    m_message->setText(Translations::text(written ? QStringLiteral("sheet.saved") : QStringLiteral("sheet.saveFailed"),
                                          QDir::toNativeSeparators(path)));
    co_return written;
}

QCoro::Task<void> SheetScreen::save()
{
    QPointer<SheetScreen> self(this);
    const QString suffix = Suffixes.at(int(m_formatChoice));
    // A model named Kiro showing channel A is offered as Kiro-A.pdf, and as Kiro.pdf with all
    // channels.
    const QString offered = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                .filePath(m_model.name
                                          + (allChannels() ? QString() : QLatin1Char('-') + m_shown.channels.first().channel)
                                          + QLatin1Char('.') + suffix);
    // The dialog is a child of the window and can be deleted with it during the wait, which the
    // QPointer reveals.
    QPointer<QFileDialog> dialog = new QFileDialog(window());
    dialog->setWindowTitle(t("sheet.title"));
    // Qt's own dialog: a platform dialog may run an event loop of its own.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(suffix);
    dialog->selectFile(offered);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!self || !dialog)
        co_return;
    const QStringList chosen = dialog->selectedFiles();
    // Deleted later, not at once, because the dialog may still be inside the signal that resumed
    // this coroutine.
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return;
    co_await saveTo(chosen.first());
}

QCoro::Task<void> SheetScreen::print()
{
    QPointer<SheetScreen> self(this);
    // The dialog keeps a plain pointer to the printer, which therefore stays in this frame until
    // the coroutine ends.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(m_paperChoice == SheetPaper::Letter ? QPageSize::Letter : QPageSize::A4));
    printer->setDocName(m_model.name);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), window());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!self || !dialog)
        co_return;
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    const std::optional<SheetSource> sheet = co_await source();
    if (!self || !sheet)
        co_return;
    // Puts the painter's origin at the paper's corner instead of the printable area's; it must be
    // set before painting begins.
    printer->setFullPage(true);
    SheetExport::paintPages(*printer, *sheet, channelsOf(*sheet));
}

} // namespace qv
