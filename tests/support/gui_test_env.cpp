/*
 * Keeps window tests off the user's desktop and settings by placing both folders in one static
 * temporary folder, removed at normal process exit.
 */
#include "support/gui_test_env.hpp"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace bindorel::testing {
namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

}  // namespace

void prepare_gui_test_environment()
{
    const QString runtime = scratch().filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch().filePath(QStringLiteral("settings")));
}

void clear_settings()
{
    QSettings settings(gui::settings_keys::ORGANIZATION, gui::settings_keys::APPLICATION);
    settings.clear();
    // Writes the removal out now, so settings objects opened later find nothing.
    settings.sync();
}

}  // namespace bindorel::testing
