#pragma once

#include "keyselection/KeyCap.h"

namespace qv {

// A key that shows a short text and sends a fixed prefix followed by it ("Num" + "7" sends
// "Num7", "Macro." + "7" sends "Macro.7"). Not translated by layout.
class KBP : public KeyCap
{
    Q_OBJECT
public:
    KBP(const QString &text, Tone tone, int width, int height, Handler handler, const QString &prefix,
        QWidget *parent = nullptr);

    QString prefix() const { return m_prefix; }
    QString sends() const override { return m_prefix + text(); }

private:
    QString m_prefix;
};

} // namespace qv
