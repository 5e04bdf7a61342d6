#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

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

} // namespace qv::gallery
