#include "bindorel/gui/folder_dialog.hpp"

#include "bindorel/gui/file_dialog_locale.hpp"

#include <QFileInfo>
#include <QWidget>

namespace bindorel::gui {

FolderDialog::FolderDialog(QWidget* parent, const QString& title, const QString& start) : QFileDialog(parent, title)
{
    // Qt's own dialog on every platform: the platforms' folder pickers take existing folders only.
    setOption(QFileDialog::DontUseNativeDialog);
    // "Any file" is the mode in which Qt takes a name that does not exist; only folders are shown.
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    use_default_locale_for_sizes_and_dates(*this);
    setLabelText(QFileDialog::Accept, QStringLiteral("Auswählen"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Ordner:"));
    // Only folders are shown; a choice of file types would have nothing to choose.
    for (const char* name : {"fileTypeCombo", "fileTypeLabel"}) {
        if (QWidget* widget = findChild<QWidget*>(QLatin1String(name))) {
            widget->hide();
        }
    }

    const QFileInfo info(start);
    if (info.isDir()) {
        setDirectory(info.absoluteFilePath());
    } else {
        setDirectory(info.absolutePath());
        selectFile(info.fileName());
    }
}

QString FolderDialog::chosen_folder() const
{
    return selectedFiles().value(0);
}

void FolderDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
        const QFileInfo info(files.front());
        if (info.isDir()) {
            // Chosen, not opened: in "any file" mode Qt would step into it instead.
            QDialog::accept();
            return;
        }
        if (info.exists()) {
            return;  // a file cannot hold the signatures
        }
    }
    // A name that does not exist yet: Qt's own handling takes it without creating anything.
    QFileDialog::accept();
}

}  // namespace bindorel::gui
