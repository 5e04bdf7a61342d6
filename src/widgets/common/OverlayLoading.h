#pragma once

#include <QPointer>
#include <QWidget>

class QProgressBar;

namespace qv {

class TN;

// The busy overlay: while shown it covers its parent (put it on the window's top widget)
// in translucent black, takes all pointer and key input, and shows a spinner above
// "Processing...". While not shown it takes nothing. Long work can also show how far it got: a
// bar reading "n / N" under the text (setProgress), hidden again when the overlay goes.
class OverlayLoading : public QWidget
{
    Q_OBJECT
public:
    explicit OverlayLoading(QWidget *parent);

    void setLoading(bool loading);
    bool isLoading() const { return isVisible(); }
    // `done` of `total` steps; a total of 0 or less hides the bar.
    void setProgress(int done, int total);
    // The bar as a percentage ("37%") for work that reports one; below 0 hides the bar.
    void setPercent(int percent);
    // A line under "Processing..." naming what goes on now; "" hides it.
    void setStep(const QString &step);
    QString step() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showProgress();

    QProgressBar *m_progress;
    TN *m_step;
    QPointer<QWidget> m_returnFocus; // what had the keyboard before the overlay took it
};

} // namespace qv
