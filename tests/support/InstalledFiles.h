#pragma once

#include <QString>
#include <QStringList>

// What an install puts below its prefix, sorted as a directory walk lists it: the programs, the
// udev rules and the desktop files. The install test and the package test
// both compare against it, so a change to what gets installed is made here once.
// Needs QV_APP_ID and QV_UDEV_RULES_NAME from the test's build.
inline QStringList installedFiles(const QString &prefix)
{
    const QString appId = QStringLiteral(QV_APP_ID);
    const QStringList below{
        QStringLiteral("bin/qv-setting-tool"),
        QStringLiteral("bin/qvtool"),
        QStringLiteral("lib/udev/rules.d/") + QStringLiteral(QV_UDEV_RULES_NAME),
        QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"),
        QStringLiteral("share/bash-completion/completions/qvtool"),
        QStringLiteral("share/doc/qv-setting-tool/changelog.gz"),
        QStringLiteral("share/doc/qv-setting-tool/copyright"),
        QStringLiteral("share/icons/hicolor/128x128/apps/") + appId + QStringLiteral(".png"),
        QStringLiteral("share/icons/hicolor/256x256/apps/") + appId + QStringLiteral(".png"),
        QStringLiteral("share/icons/hicolor/48x48/apps/") + appId + QStringLiteral(".png"),
        QStringLiteral("share/icons/hicolor/scalable/apps/") + appId + QStringLiteral(".svg"),
        QStringLiteral("share/man/man1/qv-setting-tool.1.gz"),
        QStringLiteral("share/man/man1/qvtool.1.gz"),
        QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml"),
    };
    QStringList files;
    for (const QString &file : below)
        files << prefix + file;
    return files;
}
