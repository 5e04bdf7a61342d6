/*
 * Turns the English name of a fixed choice into its text in the current language. An exact name is
 * looked up in a table of catalogue keys, a sensitivity step is split into word and number, and
 * any other entry comes back unchanged. The result is for display only and follows the locale at
 * the moment of the call, so callers must ask again after a locale change.
 */
#include "i18n/ChoiceLabels.h"

#include "i18n/Translations.h"

#include <QHash>
#include <QRegularExpression>

namespace qv {

QString choiceLabel(const QString &entry)
{
    // Only catalogue keys are kept in this static table, never translated texts, so it stays valid
    // when the locale changes. Matching is exact and case-sensitive: "OFF" is found, "Off" is not.
    static const QHash<QString, QString> keys{
        {QStringLiteral("Game"), QStringLiteral("main2.game")},
        {QStringLiteral("Work"), QStringLiteral("main2.work")},
        {QStringLiteral("Mouse"), QStringLiteral("main2.mouse")},
        {QStringLiteral("Pad"), QStringLiteral("main2.pad")},
        {QStringLiteral("Blue"), QStringLiteral("main2.blue")},
        {QStringLiteral("Green"), QStringLiteral("main2.green")},
        {QStringLiteral("Left Stick"), QStringLiteral("main2.leftStick")},
        {QStringLiteral("Right Stick"), QStringLiteral("main2.rightStick")},
        {QStringLiteral("Left and View"), QStringLiteral("main2.leftAndView")},
        {QStringLiteral("OFF"), QStringLiteral("choice.off")},
        {QStringLiteral("ON"), QStringLiteral("choice.on")},
        {QStringLiteral("Only A ON"), QStringLiteral("choice.onlyA")},
        {QStringLiteral("Only B ON"), QStringLiteral("choice.onlyB")},
        {QStringLiteral("Normal"), QStringLiteral("choice.normal")},
        {QStringLiteral("Below"), QStringLiteral("choice.below")},
        {QStringLiteral("Above"), QStringLiteral("choice.above")},
        {QStringLiteral("Momentary"), QStringLiteral("choice.momentary")},
        {QStringLiteral("Alternate"), QStringLiteral("choice.alternate")},
        {QStringLiteral("Press Key"), QStringLiteral("choice.pressKey")},
        {QStringLiteral("Release Key"), QStringLiteral("choice.releaseKey")},
        {QStringLiteral("Write Key"), QStringLiteral("choice.writeKey")},
        {QStringLiteral("Wait msec"), QStringLiteral("choice.waitMsec")},
        {QStringLiteral("Wait sec"), QStringLiteral("choice.waitSec")},
        {QStringLiteral("Macro"), QStringLiteral("choice.macro")},
    };
    // A key listed here but absent from the catalogue would show as an empty text, not as the
    // entry.
    if (const auto key = keys.constFind(entry); key != keys.cend())
        return Translations::text(*key);
    // The sensitivity steps: "High1" .. "High4", "Low1" .. "Low4".
    static const QRegularExpression step(QStringLiteral("^(High|Low)([1-9])$"));
    // "High2" captures "High" and "2", giving choice.high with parameter 2. "High10" and "High0"
    // do not match and are returned as they stand.
    if (const QRegularExpressionMatch match = step.match(entry); match.hasMatch())
        return Translations::text(match.captured(1) == QLatin1String("High") ? QStringLiteral("choice.high") : QStringLiteral("choice.low"),
                                  qint64(match.captured(2).toInt()));
    return entry;
}

} // namespace qv
