#pragma once

#include "keyselection/KeyCap.h"

#include <QMap>

namespace qv {

// A key identified by its US QWERTY label that shows (and sends) what that physical key
// types in the user's layout. A key with no label in the layout is hidden and takes no room.
class KB : public KeyCap
{
    Q_OBJECT
public:
    KB(const QString &usLabel, Tone tone, int width, int height, Handler handler,
       const QMap<QString, int> &params, QWidget *parent = nullptr);

    QString usLabel() const { return m_usLabel; }
    QString sends() const override { return text(); }

    // The label of the key `usLabel` under params["keyboard"] and params["keyboardLength"].
    static QString keyboardTransfer(const QString &usLabel, const QMap<QString, int> &params);

private:
    QString m_usLabel;
};

} // namespace qv
