#pragma once

#include "bindorel/pdf/temporary_files.hpp"

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace bindorel::gui {

// A folder of the window's own files that nobody else reads (previews, test sheets, copies for the
// printer), made in the system's temporary folder and removed with all it holds when the object goes.
// A window ended by SIGINT, SIGTERM or SIGHUP (a logout, a kill) removes it too: the folder and each
// file named through filePath() are known to the engine's signal handlers, which remove those files
// and then the folder if nothing else is left in it.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }
    // The path of a file name in the folder, known to the signal handlers from now until the file is
    // removed through remove() or the folder goes. Called from the thread that owns the folder.
    QString filePath(const QString& name);
    // Removes the file at path, and the handlers forget its name if it was named through filePath().
    void remove(const QString& path);

private:
    // Declared before the folder, so that they are dropped after it is removed.
    std::map<QString, std::unique_ptr<pdf::TemporaryName>> files_;
    std::unique_ptr<pdf::TemporaryName> folder_name_;
    QTemporaryDir folder_;
};

}  // namespace bindorel::gui
