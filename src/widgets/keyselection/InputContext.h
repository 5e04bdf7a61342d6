#pragma once

#include <QMap>
#include <QString>

#include <functional>

namespace qv {

// What the key selection screen hands to each of its pages.
struct InputContext
{
    std::function<QString()> selection;             // the label chosen so far
    std::function<void(const QString &)> setKey;    // replaces the selection
    QMap<QString, int> params;                      // "keyboard" (layout), "keyboardLength" (code space)
    QString model;                                  // model id, compared in lower case
    int forMacro = 0;                               // 1: opened from the macro editor

    int layout() const { return params.value(QStringLiteral("keyboard")); }
    int codeSpace() const { return params.value(QStringLiteral("keyboardLength")); }
    QString modelId() const { return model.toLower(); }
};

} // namespace qv
