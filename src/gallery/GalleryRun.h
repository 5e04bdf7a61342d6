#pragma once

#include <QCoroTask>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace qv {
class ScreenStack;
}

namespace qv::gallery {

struct GalleryOptions
{
    QString outDir;
    QString simulator;  // the qv-device-sim binary
    QStringList models; // empty: all
};

// Renders the home screen, every model x variant x language x mode of the settings screens
// (each with a simulated device behind it) and the key selection pages into outDir. Resumes with
// the number of pictures that could not be made.
QCoro::Task<int> renderGallery(GalleryOptions options);

// The Device Menu's tools (macro editor, firmware update, stick adjustment) and the record
// editor, in both languages, against one simulated device.
QCoro::Task<int> renderTools(qv::ScreenStack *window, const GalleryOptions &options);

// The printable sheet: a page of every model, build variant and language at 300 dpi
// (sheet-<model>-<variant>-<language>.png), a two-channel PDF, and the sheet screen.
QCoro::Task<int> renderSheets(qv::ScreenStack *window, const GalleryOptions &options);
// The questions asked before a change that cannot be taken back, and the message line in its
// success, failure and folder forms, in both languages.
QCoro::Task<int> renderDialogs(qv::ScreenStack *window, const GalleryOptions &options);

// The keyboard's focus ring on a typical control of every screen (focus-<screen>-<language>.png).
QCoro::Task<int> renderFocus(qv::ScreenStack *window, const GalleryOptions &options);

// A simulated device for one picture series; stopped when it goes out of scope.
class Simulator
{
public:
    Simulator(const QString &binary, const QString &modelId, bool flipped);
    ~Simulator();
    // The simulator's port once it is up; "" when it did not start.
    QCoro::Task<QString> port();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_portFile;
};

// Saves the window as OUTDIR/NAME.png and says so on standard output.
bool save(QWidget *window, const QString &outDir, const QString &name);

} // namespace qv::gallery
