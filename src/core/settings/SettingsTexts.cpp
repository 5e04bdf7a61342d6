#include "settings/SettingsTexts.h"

#include "i18n/Translations.h"

#include <QHash>

namespace qv::SettingsTexts {

namespace {

struct Fallback
{
    const char *en;
    const char *ja;
};

// Texts used when the catalogue has no entry for the key.
const QHash<QString, Fallback> &fallbacks()
{
    static const QHash<QString, Fallback> table{
        {QStringLiteral("main2.keyUpdated"), {"Key contents have been updated.", "キー設定の読み込みが完了しました。"}},
        {QStringLiteral("main2.errDevice"), {"Error:The preset file is not for this device.", "エラー:このデバイス向けのプリセットファイルではありません。"}},
        {QStringLiteral("main2.errFileSelect"), {"Error:Select target file.", "エラー:ファイルを選択してください。"}},
        {QStringLiteral("main2.presetDeleted"), {"Preset file deleted.", "プリセットを削除しました。"}},
        {QStringLiteral("main2.presetLoaded"), {"Preset file loaded.", "プリセットを読み込みました。"}},
        {QStringLiteral("main2.presetSaved"), {"Preset file saved.", "プリセットを保存しました。"}},
        {QStringLiteral("main2.inputFileName"), {"Input File name", "ファイル名を入力して下さい。"}},
        {QStringLiteral("main2.enterNumber"), {"Enter the number.", "数字を入力して下さい。"}},
        {QStringLiteral("main2.lessThan100"), {"Time must be less than 100.", "時間は100以下を入力して下さい。"}},
        {QStringLiteral("main2.moreThan0"), {"Time must be equal or more than 0.", "時間は0以上を入力してください。"}},
        {QStringLiteral("main2.macPadMode"), {"Currently, Pad mode is not supported for Mac.", "PadモードはMacでは使用できません。"}},
        {QStringLiteral("main2.writeError"), {"Fail to write, Please retry.", "書き込みに失敗しました。再度設定してください。"}},
        {QStringLiteral("main2.readError"), {"Fail to read, Please retry.", "読み込みに失敗しました。再度読み込んでください。"}},
        {QStringLiteral("dialogDelete"), {"Are you sure you wan to delete?", "削除しますか?"}},
        // Not in the catalogue: messages of the guarded cases.
        {QStringLiteral("main2.keyNotInLayout"),
         {"Key %1 skipped: not in the current keyboard layout.", "キー %1 は現在のキーボード配列にないため書き込みませんでした。"}},
        {QStringLiteral("main2.keyNoModifier"),
         {"Key %1 skipped: this button takes no modifier keys.", "キー %1 は修飾キーを設定できないため書き込みませんでした。"}},
        {QStringLiteral("main2.presetNameInvalid"),
         {"Error:Enter a file name without \"/\" or \"..\".", "エラー:「/」や「..」を含まないファイル名を入力してください。"}},
        {QStringLiteral("main2.presetSaveFailed"), {"Error:The preset file could not be saved.", "エラー:プリセットを保存できませんでした。"}},
        {QStringLiteral("main2.presetDeleteFailed"), {"Error:The preset file could not be deleted.", "エラー:プリセットを削除できませんでした。"}},
        {QStringLiteral("main2.presetReadFailed"), {"Error:The preset file could not be read.", "エラー:プリセットを読み込めませんでした。"}},
        {QStringLiteral("main2.presetSkipped"), {"Skipped: %1", "スキップ: %1"}},
    };
    return table;
}

} // namespace

QString text(const QString &flatKey)
{
    if (const auto found = Translations::lookup(flatKey); found && !found->isEmpty())
        return *found;
    const auto it = fallbacks().constFind(flatKey);
    if (it == fallbacks().constEnd())
        return {};
    const bool japanese = Translations::instance().locale() == AppLocale::ja;
    return QString::fromUtf8(japanese ? it->ja : it->en);
}

QString text(const QString &flatKey, const QString &param)
{
    return text(flatKey).arg(param);
}

QString foreignPreset(bool twoLineText)
{
    if (twoLineText)
        return QStringLiteral("Error:\nThe preset file is not for this device.");
    return text(QStringLiteral("main2.errDevice"));
}

} // namespace qv::SettingsTexts
