#pragma once

#include <QObject>
#include <QStringList>

class QMenu;
class QSettings;

namespace bindorel::gui {

// The submenu "Zuletzt verwendet": the inputs used last, newest first, kept in the settings under
// "recent_inputs". Choosing one reports it through chosen(); a file that is gone is listed but disabled.
class RecentInputs : public QObject {
    Q_OBJECT
public:
    // The most the list holds.
    static constexpr int LIMIT = 8;

    RecentInputs(QSettings& settings, QMenu* menu);

    // Puts path first, once, as an absolute path; a text that names no file is not kept.
    void add(const QString& path);
    QStringList paths() const;

signals:
    void chosen(const QString& path);

private:
    void _fill_menu();
    void _refill_later();

    QSettings& settings_;
    QMenu* menu_;
};

}  // namespace bindorel::gui
