#include "bindorel/gui/scratch_folder.hpp"

#include "bindorel/gui/path_text.hpp"

#include <QFile>

namespace bindorel::gui {

ScratchFolder::ScratchFolder()
{
    // QTemporaryDir picks the name as it makes the folder; it is known to the handlers right after.
    if (folder_.isValid()) {
        folder_name_ =
            std::make_unique<pdf::TemporaryName>(path_from_text(folder_.path()), pdf::TemporaryName::Kind::FOLDER);
    }
}

QString ScratchFolder::filePath(const QString& name)
{
    const QString path = folder_.filePath(name);
    std::unique_ptr<pdf::TemporaryName>& known = files_[path];
    if (!known) {
        known = std::make_unique<pdf::TemporaryName>(path_from_text(path));
    }
    return path;
}

void ScratchFolder::remove(const QString& path)
{
    QFile::remove(path);
    files_.erase(path);
}

}  // namespace bindorel::gui
