#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

struct ModelDescription;

// One channel as the sheet shows it: what each slot sends and the channel's parameters.
struct SheetChannel
{
    QString channel;                   // "A", Ravo "1".."10"
    QMap<QString, QString> assignments; // slot -> "", a label, or "outer + inner + label"
    QMap<QString, int> params;          // params keys as the settings model keeps them
};

// Everything one sheet (or a PDF of several) is drawn from, as typed data: from a preset file, a
// backup folder or a read of the device. No widget is involved, so the screen and qvtool draw
// the same pages.
struct SheetSource
{
    const ModelDescription *model = nullptr;
    QString variant;                // "std", "lh", ...; "" when not known
    int firmwareVersion = 0;        // 0: not known
    std::optional<int> keyboard;    // the layout index the labels belong to, when known
    QDate date;
    QList<SheetChannel> channels;
    // The commands of each macro a channel sends ("Macro.3" -> its commands), for the macros
    // whose file is at hand.
    QMap<QString, QStringList> macros;

    // One channel from a preset file's text. Nothing (and `why` says so) when the text is for
    // another model.
    static std::optional<SheetSource> fromPreset(const ModelDescription &model, const QString &presetText,
                                                 const QString &channel, QString *why);
    // Every channel of a backup folder, checked as a restore checks it.
    static std::optional<SheetSource> fromBackup(const ModelDescription &model, const QString &folder, QString *why);

    // The macro labels ("Macro.3") the channels send, each once, in slot order.
    QStringList referencedMacros() const;
    // Reads the slot file of each referenced macro from the model's macro folder; a macro
    // without a readable file is left out (the sheet then says its file is not at hand).
    void addMacrosFrom(const QString &macroFolder);
};

} // namespace qv
