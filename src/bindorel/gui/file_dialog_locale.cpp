/*
 * Places a proxy model between a file dialog and its QFileSystemModel, which replaces the display
 * text of sizes and dates with text from QLocale(), the default locale. Other columns and roles
 * pass through unchanged.
 */
#include "bindorel/gui/file_dialog_locale.hpp"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace bindorel::gui {
namespace {

// The columns of QFileSystemModel that it formats itself.
constexpr int SIZE_COLUMN = 1;
constexpr int DATE_COLUMN = 3;

class DefaultLocaleFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole ||
            (index.column() != SIZE_COLUMN && index.column() != DATE_COLUMN)) {
            return QIdentityProxyModel::data(index, role);
        }
        // index belongs to the proxy; the QFileSystemModel calls below need the matching index of
        // their own model.
        const QModelIndex source = mapToSource(index);
        if (index.column() == DATE_COLUMN) {
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        // Folders have no size of their own; the model shows nothing for them.
        if (files->isDir(source)) {
            return QIdentityProxyModel::data(index, role);
        }
        return QLocale().formattedDataSize(files->size(source));
    }
};

}  // namespace

void use_default_locale_for_sizes_and_dates(QFileDialog& dialog)
{
    // The dialog is the parent and deletes the model with itself, so callers have nothing to free.
    dialog.setProxyModel(new DefaultLocaleFileModel(&dialog));
}

}  // namespace bindorel::gui
