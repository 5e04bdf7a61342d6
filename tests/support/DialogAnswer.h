#pragma once

#include "common/GeneralDialog.h"
#include "common/TN.h"

#include <QPushButton>
#include <QTest>

namespace qv::test {

// The question open over `window`, once it shows (nothing after `timeoutMs`).
inline GeneralDialog *openQuestion(QWidget *window, int timeoutMs = 5000)
{
    GeneralDialog *open = nullptr;
    // The answer is `open` itself: null when no question came.
    (void)QTest::qWaitFor(
        [&] {
            for (GeneralDialog *dialog : window->findChildren<GeneralDialog *>())
                if (dialog->isVisible())
                    open = dialog;
            return open != nullptr;
        },
        timeoutMs);
    return open;
}

inline QString questionText(GeneralDialog *dialog)
{
    return dialog ? dialog->findChild<TN *>(QStringLiteral("dialogMessage"))->text() : QString();
}

// Waits for the question over `window`, answers it with OK (`yes`) or Cancel, and returns its
// text ("" when none came).
inline QString answerQuestion(QWidget *window, bool yes, int timeoutMs = 5000)
{
    GeneralDialog *dialog = openQuestion(window, timeoutMs);
    if (!dialog)
        return QString();
    const QString text = questionText(dialog);
    (yes ? dialog->okButton() : dialog->cancelButton())->click();
    return text;
}

} // namespace qv::test
