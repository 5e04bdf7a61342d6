/*
 * Hands out the table of network functions: the one a program installed, or else the one a module
 * returns when it is loaded on first demand.
 */
#include "platform/NetworkAccess.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include <cstdio>

namespace qv {

namespace {

const NetworkFunctions *g_installed = nullptr;

using Entry = const NetworkFunctions *(*)();

const NetworkFunctions *loadModule()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The folder of the executable is tried first. Each failure adds its reason to `errors`, which
    // is printed only when no candidate gave the entry function.
    const QStringList candidates{dir + u'/' + QLatin1String(NetworkModuleFile),
                                 dir + QStringLiteral("/" QV_NETWORK_MODULE_DIR "/") + QLatin1String(NetworkModuleFile)};
    QString errors;
    for (const QString &path : candidates) {
        QLibrary module(path);
        if (const auto entry = reinterpret_cast<Entry>(module.resolve(NetworkModuleEntry)))
            return entry(); // the module stays loaded: QLibrary does not unload on destruction
        errors += u' ' + module.errorString();
    }
    std::fprintf(stderr, "network module not loaded:%s\n", qPrintable(errors));
    return nullptr;
}

} // namespace

void installNetworkFunctions(const NetworkFunctions *functions)
{
    g_installed = functions;
}

const NetworkFunctions *networkFunctions()
{
    if (!g_installed) {
        // The static is initialised once, so a failed load stays null and is not tried again.
        static const NetworkFunctions *const loaded = loadModule();
        return loaded;
    }
    return g_installed;
}

} // namespace qv
