// The window's frame: construction order, header, splitter, footer, the menus and the About box.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/cards/paths_card.hpp"
#include "bindorel/gui/cards/print_card.hpp"
#include "bindorel/gui/drop_line_edit.hpp"
#include "bindorel/gui/open_path.hpp"
#include "bindorel/gui/readable_geometry.hpp"
#include "bindorel/gui/recent_inputs.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "bindorel/gui/wheel_focus.hpp"
#include "bindorel/resources.hpp"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QBoxLayout>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>

namespace bindorel::gui {

// The settings are created in the initializer list because steps in the body use them:
// _build_menu, for one, hands them to RecentInputs.
MainWindow::MainWindow()
    : QMainWindow(nullptr)
    , settings(std::make_unique<QSettings>(settings_keys::ORGANIZATION, settings_keys::APPLICATION))
{
    setWindowTitle(QStringLiteral("Bindorel"));
    setMinimumSize(MINIMUM_WINDOW_SIZE);
    resize(INITIAL_WINDOW_SIZE);
    setAcceptDrops(true);

    const QString icon_path = resource_path({QStringLiteral("assets"), QStringLiteral("bindorel.ico")});
    // Without the icon file the window still opens, with the default icon.
    if (QFileInfo::exists(icon_path)) {
        setWindowIcon(QIcon(icon_path));
    }

    // Both documents are children of the window and go with it. active_document owns nothing: it
    // only points at one of the two, at first the input.
    input_document = new QPdfDocument(this);
    output_document = new QPdfDocument(this);
    active_document = input_document;

    // Has to precede the findChildren loops, which reach only widgets already in the window's
    // tree. A box or button created after them would not get these settings.
    _build_ui();
    // Every spin and combo box, those of later additions included: the panel scrolls under the wheel.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>()) {
        take_wheel_only_when_focused(box);
    }
    for (QComboBox* box : findChildren<QComboBox*>()) {
        take_wheel_only_when_focused(box);
    }
    // Return and Enter press a focused button, as Space does; outside dialogs Qt leaves that off.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(true);
    }
    _apply_style();
    _fit_to_style();
    _build_menu();
    _restore_settings();
    // Follows _restore_settings, so that it runs on the restored state and not on the one the
    // widgets were built with.
    _on_cards_changed(CardChange::ALL);
    _update_preview_controls();
    // Typing or pasting a path is the first thing a user may do.
    paths_card_->input_edit()->setFocus(Qt::OtherFocusReason);
}

// Stacks header, splitter and footer in one column. Only the splitter is added with a stretch
// factor, so it takes the height gained when the window grows.
void MainWindow::_build_ui()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);

    layout->addLayout(_build_header());

    splitter = new QSplitter(Qt::Horizontal, central);
    // The order of these two calls fixes the indexes: the controls are pane 0 and the preview is
    // pane 1, as the stretch factors and sizes below assume.
    splitter->addWidget(_build_controls());
    splitter->addWidget(_build_preview());
    // Called after both panes were added, because its loop covers only the panes present at that
    // moment.
    _shape_splitter();
    // With factors 0 and 1, width gained by enlarging the window goes to the preview while the
    // controls keep theirs.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({INITIAL_CONTROLS_WIDTH, INITIAL_PREVIEW_WIDTH});
    layout->addWidget(splitter, 1);

    auto* footer = new QLabel(QStringLiteral("Von Morvelan / ") + QLatin1String(MAKER_HOST), central);
    footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(footer);

    setCentralWidget(central);
}

void MainWindow::_shape_splitter()
{
    splitter->setOrientation(Qt::Horizontal);
    // Set on the splitter itself: Qt 6.4 leaves a horizontal handle at the style's 1 pixel whatever
    // width the style sheet gives it.
    splitter->setHandleWidth(10);
    // Dragging the handle cannot shrink a pane to nothing. The loop sets the same for each pane,
    // since a pane's own value takes precedence over the splitter's.
    splitter->setChildrenCollapsible(false);
    for (int i = 0; i < splitter->count(); ++i) {
        splitter->setCollapsible(i, false);
    }
}

// The layout is returned without a parent, and so are its labels; they are owned only once
// _build_ui adds the layout to that of the central widget.
QHBoxLayout* MainWindow::_build_header()
{
    auto* header = new QHBoxLayout;
    header->setSpacing(14);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedSize(50, 50);
    logo->setAlignment(Qt::AlignCenter);
    const QString logo_path = resource_path({QStringLiteral("assets"), QStringLiteral("bindorel.png")});
    if (QFileInfo::exists(logo_path)) {
        // Scaled to fit a 38-pixel square with its proportions kept: a picture of 200 by 100
        // becomes 38 by 19. The label stays 50 by 50 even when the file is missing, so the titles
        // do not move.
        logo->setPixmap(QPixmap(logo_path).scaled(38, 38, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = new QLabel(QStringLiteral("Bindorel"));
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = new QLabel(QStringLiteral("PDFs für kleine A5-Hefte vorbereiten."));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(title);
    titles->addWidget(subtitle);

    header->addWidget(logo);
    header->addLayout(titles);
    // The stretch takes the spare width and keeps logo and titles at the left.
    header->addStretch(1);
    return header;
}

// The lambdas read paths_card_ and print_card_ when an entry is triggered, not while the menu is
// built.
void MainWindow::_build_menu()
{
    const QString site = QStringLiteral("https://") + QLatin1String(MAKER_HOST);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* open = file->addAction(QStringLiteral("PDF auswählen…"));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { paths_card_->select_input(); });
    recent_inputs = new RecentInputs(*settings, file->addMenu(QStringLiteral("Zuletzt verwendet")));
    // A recent file goes straight to _set_input_path, without the file dialog that "PDF
    // auswählen…" opens.
    connect(recent_inputs, &RecentInputs::chosen, this, &MainWindow::_set_input_path);

    // Alt+H opens it; the ampersand only marks the mnemonic and is not shown.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));

    QAction* copy_hint = help->addAction(QStringLiteral("Druckhinweis kopieren"));
    connect(copy_hint, &QAction::triggered, this, [this] { print_card_->copy_hint(); });
    help->addSeparator();
    QAction* support = help->addAction(QStringLiteral("Support"));
    // site is captured by value because the local variable is gone by the time the entry is
    // triggered.
    connect(support, &QAction::triggered, this, [this, site] { _open_url(site + QStringLiteral("/support")); });
    QAction* privacy = help->addAction(QStringLiteral("Datenschutz"));
    connect(privacy, &QAction::triggered, this, [this, site] { _open_url(site + QStringLiteral("/datenschutz")); });
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("Über Bindorel"));
    connect(about, &QAction::triggered, this, [this] { _show_about(); });
}

void MainWindow::_show_about()
{
    // Joined with line feeds, the two empty entries become blank lines that set off the
    // description from the version above and the maker below.
    const QStringList lines = {
        QStringLiteral("Bindorel ") + QLatin1String(BINDOREL_VERSION),
        QString(),
        QStringLiteral("PDFs für kleine A5-Hefte vorbereiten."),
        QStringLiteral("Lokale Verarbeitung ohne Cloud-Konto."),
        QString(),
        QStringLiteral("Von Morvelan"),
        QLatin1String(MAKER_HOST),
    };
    _show_message(QMessageBox::Information, QStringLiteral("Über Bindorel"), lines.join(QLatin1Char('\n')));
}

void MainWindow::_open_url(const QString& url)
{
    // Web addresses share the route of paths, so callers pass them complete with the scheme, as
    // the help entries do.
    _open_path(url);
}

void MainWindow::_show_message(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // Goes through the hook instead of creating a box here, so that a replaced hook also catches
    // this message. The standard hook returns only after the box was closed.
    dialogs.message(this, icon, title, text);
}

}  // namespace bindorel::gui
