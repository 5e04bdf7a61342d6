#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>

namespace qv::test {

// Points QSettings at `folder` under an application name of the test's own, so a test run
// never reads or writes the user's preferences nor another run's.
inline void usePrivatePreferences(const QString &folder, const QString &testName)
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QCoreApplication::setOrganizationName(QStringLiteral("qv-test"));
    QCoreApplication::setApplicationName(testName);
}

} // namespace qv::test
