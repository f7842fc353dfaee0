/*
 * Resolves the directory that holds the program's data, trying a root set by the caller first,
 * then the installed layout beside the executable, then the source path compiled in. The override
 * sits in one function-local static, so setting it changes the lookups that follow.
 */
#include "bindorel/resources.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace bindorel {
namespace {

QString& root_override()
{
    static QString root;
    return root;
}

}  // namespace

QString app_root()
{
    if (!root_override().isEmpty()) {
        return root_override();
    }
    // Installed form: <prefix>/bin/bindorel with its data in <prefix>/share/bindorel.
    if (QCoreApplication::instance() != nullptr) {
        const QDir bin_dir(QCoreApplication::applicationDirPath());
        // canonicalFilePath() gives an empty text when the target does not exist, which the test
        // below reads as not installed.
        const QString installed = QFileInfo(bin_dir.filePath(QStringLiteral("../" BINDOREL_INSTALLED_DATA_DIR)))
                                      .canonicalFilePath();
        if (bin_dir.dirName() == QStringLiteral("bin") && !installed.isEmpty() && QFileInfo(installed).isDir()) {
            return installed;
        }
    }
    return QStringLiteral(BINDOREL_SOURCE_ROOT);
}

QString resource_path(const QStringList& parts)
{
    QString path = app_root();
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
    }
    return QDir::cleanPath(path);
}

void set_app_root_override(const QString& root)
{
    root_override() = root;
}

}  // namespace bindorel
