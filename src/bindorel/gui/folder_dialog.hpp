#pragma once

#include <QFileDialog>

namespace bindorel::gui {

// The dialog for the signature folder: picks an existing folder, or takes the name of one that does
// not exist yet (the suggested one, usually), which the job creates; accepting creates nothing. Qt's
// own folder dialog keeps its button disabled for a name that does not exist and refuses it.
class FolderDialog : public QFileDialog {
    Q_OBJECT
public:
    // Opens in the folder that holds start, with start's last component as the chosen name; an
    // existing folder start is opened itself.
    FolderDialog(QWidget* parent, const QString& title, const QString& start);

    // The folder chosen, as the dialog gives it.
    QString chosen_folder() const;

public slots:
    void accept() override;
};

}  // namespace bindorel::gui
