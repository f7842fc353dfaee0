#include "bindorel/gui/recent_inputs.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace bindorel::gui {

RecentInputs::RecentInputs(QSettings& settings, QMenu* menu) : QObject(menu), settings_(settings), menu_(menu)
{
    // Filled as it opens, so that files removed meanwhile show as such.
    connect(menu_, &QMenu::aboutToShow, this, &RecentInputs::_fill_menu);
    _fill_menu();
}

QStringList RecentInputs::paths() const
{
    QStringList paths = settings_.value(settings_keys::RECENT_INPUTS).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, LIMIT);
}

void RecentInputs::add(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return;
    }
    const QString absolute = native_text(info.absoluteFilePath());
    QStringList list = paths();
    list.removeAll(absolute);
    list.prepend(absolute);
    settings_.setValue(settings_keys::RECENT_INPUTS, list.mid(0, LIMIT));
    _refill_later();
}

void RecentInputs::_refill_later()
{
    // Not at once: the entry being triggered may be one of those the refill deletes.
    QMetaObject::invokeMethod(this, &RecentInputs::_fill_menu, Qt::QueuedConnection);
}

void RecentInputs::_fill_menu()
{
    menu_->clear();
    const QStringList list = paths();
    for (const QString& path : list) {
        // Ampersands in a name would be read as mnemonics.
        QAction* action = menu_->addAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setEnabled(QFileInfo(path).isFile());
        connect(action, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    if (list.isEmpty()) {
        menu_->addAction(QStringLiteral("Noch keine PDF verwendet"))->setEnabled(false);
        return;
    }
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Liste leeren")), &QAction::triggered, this, [this] {
        settings_.remove(settings_keys::RECENT_INPUTS);
        _refill_later();
    });
}

}  // namespace bindorel::gui
