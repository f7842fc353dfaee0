// Settings kept between runs, and the rules that keep a restored window readable.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/output_names.hpp"
#include "bindorel/gui/readable_geometry.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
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

// A stored whole number, or nothing when the value does not read as one ("", "7.5", "fünf").
// Numbers beyond int are pinned to its ends so that the spin box's own range still applies.
std::optional<int> stored_whole_number(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<int>(std::clamp<qlonglong>(number, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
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

    if (settings->value(settings_keys::MODE, QStringLiteral("sheets")).toString() == QLatin1String("order")) {
        order_radio->setChecked(true);
    } else {
        sheets_radio->setChecked(true);
    }

    const QString signatures = settings->value(settings_keys::SIGNATURE_ENABLED, QStringLiteral("false")).toString();
    signature_check->setChecked(signatures.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);

    signature_spin->setValue(stored_whole_number(*settings, settings_keys::SHEETS_PER_SIGNATURE).value_or(5));
    _update_signature_controls();

    _set_combo_value(zoom_combo, settings->value(settings_keys::ZOOM, QStringLiteral("fit")).toString());
    _restore_option_settings();
}

void MainWindow::_restore_option_settings()
{
    const auto stored_true = [this](const QString& key) {
        return settings->value(key, QStringLiteral("false")).toString().compare(QLatin1String("true"), Qt::CaseInsensitive) ==
               0;
    };
    _set_combo_value(sheet_combo, settings->value(settings_keys::SHEET_SIZE, QStringLiteral("a4")).toString());
    turn_check->setChecked(stored_true(settings_keys::TURN_LANDSCAPE));
    thickness_spin->setValue(stored_whole_number(*settings, settings_keys::PAPER_THICKNESS_HUNDREDTHS).value_or(0));
    rtl_check->setChecked(stored_true(settings_keys::RIGHT_TO_LEFT));
    _set_options_expanded(stored_true(settings_keys::OPTIONS_EXPANDED));
    // The mode was restored without a signal; the texts and the thickness's state follow it here.
    _update_sheet_texts();
    _update_option_controls();
}

void MainWindow::_save_option_settings()
{
    settings->setValue(settings_keys::SHEET_SIZE, sheet_combo->currentData().toString());
    settings->setValue(settings_keys::TURN_LANDSCAPE, turn_check->isChecked());
    settings->setValue(settings_keys::PAPER_THICKNESS_HUNDREDTHS, thickness_spin->value());
    settings->setValue(settings_keys::RIGHT_TO_LEFT, rtl_check->isChecked());
    settings->setValue(settings_keys::OPTIONS_EXPANDED, options_toggle->isChecked());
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

void MainWindow::_set_combo_value(QComboBox* combo, const QString& value)
{
    const int index = combo->findData(value);
    if (index >= 0) {
        combo->setCurrentIndex(index);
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
    settings->setValue(settings_keys::MODE, QString::fromStdString(pdf::to_text(_selected_mode())));
    settings->setValue(settings_keys::SIGNATURE_ENABLED, signature_check->isChecked());
    settings->setValue(settings_keys::SHEETS_PER_SIGNATURE, signature_spin->value());
    settings->setValue(settings_keys::ZOOM, zoom_combo->currentData().toString());
    _save_option_settings();

    const QString output = output_edit->text().trimmed();
    if (!output.isEmpty()) {
        settings->setValue(settings_keys::LAST_OUTPUT_DIR, _output_folder_to_remember(output, _uses_signatures()));
    }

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
