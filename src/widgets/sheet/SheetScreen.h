#pragma once

#include "SheetExport.h"
#include "common/BaseFrame.h"

#include <QCoroTask>

class QRadioButton;

namespace qv {

class ColorButton;
class DropdownItem;
class OverlayLoading;
class SheetPreview;
class TN;

// "Print sheet…" of the Device Menu: the shown channel (as the settings screen holds it) or
// every channel read afresh from the device, saved as PDF, SVG or PNG, or sent to a printer
// through Qt's print dialog. The preview is the first page.
class SheetScreen : public BaseFrame
{
    Q_OBJECT
public:
    // `shown`: the settings screen's channel; its params carry "version" and "keyboard".
    SheetScreen(QString portName, const ModelDescription &model, QString variant, SheetChannel shown,
                QWidget *parent = nullptr);

    // The sheet of the shown channel, as the preview draws it.
    const SheetSource &shownSource() const { return m_shown; }
    QString message() const;

    // The choices, as the controls hold them.
    bool allChannels() const;
    SheetFormat format() const;
    SheetPaper paper() const;

    // Writes the file (reading every channel first when all are chosen): the Save button after
    // its file dialog. Tests call it with a path.
    QCoro::Task<bool> saveTo(QString path);

protected:
    void retranslate() override;

private:
    QWidget *buildBody();
    void showPreview();
    QCoro::Task<void> lookUpMacros();
    QCoro::Task<void> save();
    QCoro::Task<void> print();
    // The source to draw: the shown channel, or every channel read from the device (with the
    // overlay's progress); nothing when the read failed (the message says so).
    QCoro::Task<std::optional<SheetSource>> source();
    QList<int> channelsOf(const SheetSource &source) const;

    QString m_portName;
    const ModelDescription &m_model;
    QString m_variant;
    SheetSource m_shown;
    bool m_macrosLooked = false;

    TN *m_scopeHeading = nullptr;
    QRadioButton *m_thisChannel = nullptr;
    QRadioButton *m_allChannels = nullptr;
    TN *m_formatHeading = nullptr;
    DropdownItem *m_format = nullptr;
    TN *m_paperHeading = nullptr;
    DropdownItem *m_paper = nullptr;
    ColorButton *m_save = nullptr;
    ColorButton *m_printer = nullptr;
    TN *m_message = nullptr;
    SheetPreview *m_preview = nullptr;
    OverlayLoading *m_overlay = nullptr;
    SheetPaper m_paperChoice = SheetPaper::A4;
    SheetFormat m_formatChoice = SheetFormat::Pdf;
};

} // namespace qv
