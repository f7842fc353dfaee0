#include "bindorel/gui/scratch_folder.hpp"

#include "bindorel/gui/path_text.hpp"

namespace bindorel::gui {

ScratchFolder::ScratchFolder()
{
    // QTemporaryDir picks the name as it makes the folder; it is known to the handlers right after.
    if (folder_.isValid()) {
        names_.push_back(
            std::make_unique<pdf::TemporaryName>(path_from_text(folder_.path()), pdf::TemporaryName::Kind::FOLDER));
    }
}

QString ScratchFolder::filePath(const QString& name)
{
    const QString path = folder_.filePath(name);
    names_.push_back(std::make_unique<pdf::TemporaryName>(path_from_text(path)));
    return path;
}

}  // namespace bindorel::gui
