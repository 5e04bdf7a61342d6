#pragma once

// Sheets' inputs and ways to read the files back: the SVG's texts, a PDF's pages and text
// through poppler-utils.
#include "catalog/ModelCatalog.h"
#include "keys/KeyCatalog.h"
#include "settings/BackupManifest.h"
#include "settings/PresetFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qv::test {

// A text for every slot, short and long ones mixed, so some fit their button and some need a
// note beside the buttons; slot 3 sends macro 2.
inline QMap<QString, QString> sampleAssignments(const ModelDescription &model)
{
    QMap<QString, QString> assignments;
    for (int i = 0; i < model.slotCount(); ++i) {
        QString text;
        switch (i % 4) {
        case 0: text = QStringLiteral("k%1").arg(i); break;
        case 1: text = QStringLiteral("Ctrl + F%1").arg(i); break;
        case 2: text = QStringLiteral("Ctrl + Shift + Page Down %1").arg(i); break;
        case 3: text = i == 3 ? QStringLiteral("Macro.2") : QString(); break;
        }
        assignments.insert(model.functions.at(i), text);
    }
    return assignments;
}

inline QString presetText(const ModelDescription &model, const QMap<QString, QString> &assignments)
{
    QList<QPair<QString, QString>> keys;
    for (const QString &slot : model.functions)
        keys.append({slot, assignments.value(slot)});
    QList<QPair<QString, int>> params;
    const QMap<QString, int> defaults = model.defaultParams();
    for (const QString &key : model.presetOrder)
        params.append({key, defaults.value(key)});
    return PresetFile::compose(model.id, keys, params);
}

// A backup folder of every channel, each slot a plain key of the US layout.
inline bool writeBackup(const ModelDescription &model, const QString &folder)
{
    QStringList labels;
    for (const QString &label : KeyCatalog::labels(0, int(model.codeSpace))) {
        if (!label.isEmpty() && label.size() == 1 && label.at(0).isLetter())
            labels.append(label);
    }
    BackupManifest manifest;
    manifest.modelId = model.id;
    manifest.variant = model.normalVariant;
    manifest.firmwareVersion = 31;
    manifest.date = QDateTime(QDate(2026, 12, 15), QTime(21, 44, 37), Qt::UTC);
    manifest.keyboard = 0;
    manifest.channels = model.channels;
    if (!QDir().mkpath(folder))
        return false;
    for (int c = 0; c < model.channels.size(); ++c) {
        QMap<QString, QString> assignments;
        for (int i = 0; i < model.slotCount(); ++i)
            assignments.insert(model.functions.at(i), labels.at((i + c) % labels.size()));
        QFile file(QDir(folder).filePath(BackupManifest::channelFileName(model.channels.at(c))));
        if (!file.open(QIODevice::WriteOnly) || file.write(presetText(model, assignments).toUtf8()) < 0)
            return false;
    }
    QFile file(QDir(folder).filePath(BackupManifest::FileName));
    return file.open(QIODevice::WriteOnly) && file.write(manifest.toJson()) > 0;
}

// Every <text> element's content of an SVG file, in document order.
inline QStringList svgTexts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return texts;
}

// The SVG's texts joined: a text mixing scripts is drawn in several runs, one element each.
inline QString svgJoinedText(const QString &path)
{
    return svgTexts(path).join(QString());
}

inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "Pages:" of pdfinfo; -1 when it could not tell.
inline int pdfPages(const QString &path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of each page, split at pdftotext's form feeds.
inline QStringList pdfPageTexts(const QString &path)
{
    QStringList pages = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace qv::test
