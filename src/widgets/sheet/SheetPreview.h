#pragma once

#include "SheetPainter.h"

#include <QWidget>

#include <optional>

namespace qv {

// The page as it will print, drawn by the same routine as the files, scaled into the widget.
class SheetPreview : public QWidget
{
    Q_OBJECT
public:
    explicit SheetPreview(QWidget *parent = nullptr);

    void show(const SheetSource &source, int channelIndex, SheetPaper paper);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<SheetSource> m_source;
    int m_channel = 0;
    SheetPaper m_paper = SheetPaper::A4;
};

} // namespace qv
