// Settings kept between runs, and the rules that keep a restored window readable.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/cards/binding_card.hpp"
#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/cards/mode_card.hpp"
#include "bindorel/gui/cards/options_card.hpp"
#include "bindorel/gui/cards/paths_card.hpp"
#include "bindorel/gui/readable_geometry.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>

#include <algorithm>
#include <limits>

namespace bindorel::gui {
namespace {

// A stored byte array, or nothing when the value is missing or empty. A hand-edited store may hold text
// there: its bytes are refused by restoreGeometry and usable_splitter_state like any other damage.
std::optional<QByteArray> stored_bytes(const QSettings& settings, const QString& key)
{
    QByteArray bytes = settings.value(key).toByteArray();
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

QSize readable_window_size(std::optional<QSize> available)
{
    if (!available) {
        return INITIAL_WINDOW_SIZE;
    }
    return {std::min(INITIAL_WINDOW_SIZE.width(), std::max(MINIMUM_WINDOW_SIZE.width(), available->width() - 80)),
            std::min(INITIAL_WINDOW_SIZE.height(), std::max(MINIMUM_WINDOW_SIZE.height(), available->height() - 80))};
}

QSize readable_window_resize(QSize current, QSize readable)
{
    return {std::max(current.width(), readable.width()), std::max(current.height(), readable.height())};
}

std::optional<std::pair<int, int>> readable_splitter_sizes(int controls, int preview)
{
    const int total = controls + preview;
    if (total <= 0) {
        return std::pair{INITIAL_CONTROLS_WIDTH, INITIAL_PREVIEW_WIDTH};
    }
    if (controls >= MIN_CONTROLS_WIDTH && preview >= MIN_PREVIEW_WIDTH) {
        return std::nullopt;
    }
    const int new_controls =
        std::min(std::max(controls, MIN_CONTROLS_WIDTH), std::max(MIN_CONTROLS_WIDTH, total - MIN_PREVIEW_WIDTH));
    const int new_preview = std::max(total - new_controls, MIN_PREVIEW_WIDTH);
    return std::pair{new_controls, new_preview};
}

bool usable_splitter_state(const QByteArray& state, int panes)
{
    // The layout QSplitter::saveState writes (Qt 5.0 stream format): marker, version, the sizes,
    // children collapsible, handle width, opaque resize, orientation and, from version 1, whether
    // opaque resize was set.
    constexpr qint32 splitter_marker = 0xff;
    QDataStream stream(state);
    stream.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0;
    qint32 version = 0;
    stream >> marker >> version;
    if (stream.status() != QDataStream::Ok || marker != splitter_marker || version < 0 || version > 1) {
        return false;
    }
    QList<int> sizes;
    bool collapsible = false;
    qint32 handle_width = 0;
    bool opaque_resize = false;
    qint32 orientation = 0;
    stream >> sizes >> collapsible >> handle_width >> opaque_resize >> orientation;
    if (version >= 1) {
        bool opaque_resize_set = false;
        stream >> opaque_resize_set;
    }
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        return false;
    }
    return sizes.size() == panes && std::all_of(sizes.begin(), sizes.end(), [](int size) { return size >= 0; }) &&
           orientation == Qt::Horizontal;
}

void MainWindow::_restore_settings()
{
    if (const auto geometry = stored_bytes(*settings, settings_keys::GEOMETRY)) {
        restoreGeometry(*geometry);
    }
    _ensure_readable_window();

    if (const auto state = stored_bytes(*settings, settings_keys::SPLITTER);
        state && usable_splitter_state(*state, splitter->count())) {
        splitter->restoreState(*state);
        // The state carries more than the sizes: orientation, handle width and whether the panes
        // collapse come back as they were saved; they are the window's, not the user's.
        _shape_splitter();
    }
    _ensure_readable_splitter();

    mode_card_->restore();
    binding_card_->restore();
    set_combo_value(zoom_combo, settings->value(settings_keys::ZOOM, QStringLiteral("fit")).toString());
    options_card_->restore();
}

void MainWindow::_ensure_readable_window()
{
    QScreen* on = screen();
    if (on == nullptr) {
        on = QGuiApplication::primaryScreen();
    }
    const QSize readable =
        readable_window_size(on != nullptr ? std::optional<QSize>(on->availableGeometry().size()) : std::nullopt);
    if (width() < readable.width() || height() < readable.height()) {
        resize(readable_window_resize(size(), readable));
    }
}

void MainWindow::_ensure_readable_splitter()
{
    // Before the window is first shown the splitter has not been laid out: its sizes are those of a
    // default-sized widget, not the widths the panes will get. Laying the hidden window out at its
    // present size first makes the rule see the real widths.
    if (layout() != nullptr) {
        layout()->activate();
    }
    if (centralWidget() != nullptr && centralWidget()->layout() != nullptr) {
        centralWidget()->layout()->activate();
    }
    splitter->refresh();

    const QList<int> sizes = splitter->sizes();
    const int controls = sizes.value(0);
    const int preview = sizes.value(1);
    if (const auto readable = readable_splitter_sizes(controls, preview)) {
        splitter->setSizes({readable->first, readable->second});
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A job still running goes on to the end of its file: stopping it halfway would leave a half-written
    // output. The window stays until then and says why, and closes by itself when the job has ended.
    if (worker && worker->isRunning()) {
        if (!closing_after_run) {
            _close_after_run();
        }
        event->ignore();
        return;
    }
    if (_close_after_submission()) {
        event->ignore();
        return;
    }

    settings->setValue(settings_keys::GEOMETRY, saveGeometry());
    settings->setValue(settings_keys::SPLITTER, splitter->saveState());
    mode_card_->save();
    binding_card_->save();
    settings->setValue(settings_keys::ZOOM, zoom_combo->currentData().toString());
    options_card_->save();
    paths_card_->remember_output_folder();

    QMainWindow::closeEvent(event);
}

void MainWindow::_close_after_run()
{
    closing_after_run = true;
    // A window that is closing shows no result and no error box any more: the job's outcome and the
    // queued reports that have not arrived yet are dropped.
    worker->disconnect(this);
    worker->disconnect(progress);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    QCoreApplication::removePostedEvents(progress, QEvent::MetaCall);

    status->setText(QStringLiteral("Die PDF wird noch fertig geschrieben …"));
    // Nothing may start meanwhile: no dialog, no second run, no menu entry.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    connect(worker.get(), &QThread::finished, this, [this] {
        QGuiApplication::restoreOverrideCursor();
        closing_after_run = false;
        close();
    }, Qt::QueuedConnection);
}

}  // namespace bindorel::gui
