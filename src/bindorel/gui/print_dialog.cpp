/*
 * Asks how a booklet shall go to a printer and gives the answers back as a PrintRequest; the one
 * job submitted here is a test sheet. The constructor builds the widgets and starts listing the
 * printers. Once they arrive, the chosen printer decides the preselected way of printing, and its
 * kept paper path and calibration are shown. Later changes reread the widgets, which hold the
 * state of the dialog, and then refresh texts, the print button and the window size. Accepting
 * refuses while a call is running or the sheet entry is wrong, and otherwise stores the values
 * kept for this printer before closing. The print plan and the question asked between fronts and
 * backs are built here too.
 */
#include "bindorel/gui/print_dialog.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "bindorel/pdf/plan_text.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/test_sheet.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <memory>

namespace bindorel::gui {
namespace {

// Reading and writing both build their keys here, so they agree: printer "Office" and value
// "stack" give the PAPER_PATH prefix followed by "/Office/stack".
QString paper_path_key(const QString& printer, const char* value)
{
    return settings_keys::PAPER_PATH + QLatin1Char('/') + printer + QLatin1Char('/') + QLatin1String(value);
}

// Pads with a leading zero: 3 becomes "03". The width is a minimum, so 12 stays "12" and 123 is
// not cut.
QString two_digits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Starts from the defaults of PaperPath and changes a face only when the stored text is exactly
// "face-up". A printer with nothing stored, or with some other text, therefore keeps the default.
print::PaperPath remembered_paper_path(QSettings& settings, const QString& printer)
{
    print::PaperPath path;
    if (settings.value(paper_path_key(printer, "stack")).toString() == QLatin1String("face-up")) {
        path.face = print::StackFace::FACE_UP;
    }
    path.turn_backs = settings.value(paper_path_key(printer, "turn_backs"), false).toBool();
    if (settings.value(paper_path_key(printer, "feed")).toString() == QLatin1String("face-up")) {
        path.feed = print::FeedFace::FACE_UP;
    }
    return path;
}

// Counterpart of remembered_paper_path, which compares with the literal "face-up": what
// print::to_text yields for FACE_UP has to stay that text, or a kept choice is read back as the
// default.
void remember_paper_path(QSettings& settings, const QString& printer, const print::PaperPath& path)
{
    settings.setValue(paper_path_key(printer, "stack"), QLatin1String(print::to_text(path.face)));
    settings.setValue(paper_path_key(printer, "turn_backs"), path.turn_backs);
    settings.setValue(paper_path_key(printer, "feed"), QLatin1String(print::to_text(path.feed)));
}

// Without sheets per signature the plan is just one line for each file to print. With them it has
// one line per signature, then the order of the copies and the folding step.
QStringList print_plan_steps(const pdf::BookletResult& result)
{
    QStringList steps;
    if (!result.sheets_per_signature()) {
        for (const pdf::Path& file : print::files_to_print(result)) {
            steps << QStringLiteral("Datei: ") + text_from_path(file.filename());
        }
        return steps;
    }
    for (const pdf::SignatureInfo& signature : result.signatures()) {
        // A signature without an output path still gets its line, with nothing after "Datei:".
        const QString file = signature.output_path() ? text_from_path(signature.output_path()->filename()) : QString();
        // Each arg() fills the lowest marker left, so the order of the calls matters. The file
        // name goes in last, so that a percent sign followed by a digit in it is not taken for a
        // marker. Index 2, pages 17 to 32 on 4 sheets reads "Lage 02: Seiten 17-32, 4
        // Blatt/Blätter".
        steps << QStringLiteral("Lage %1: Seiten %2-%3, %4 Blatt/Blätter, Datei: %5")
                     .arg(two_digits(signature.index()))
                     .arg(signature.first_page())
                     .arg(signature.last_page())
                     .arg(signature.sheets())
                     .arg(file);
    }
    // One job per signature: the printer gives all copies of one before the next.
    steps << QStringLiteral("Mehrere Exemplare kommen Lage für Lage: alle von Lage 01, dann alle von Lage 02 und so "
                            "weiter.");
    steps << QString::fromUtf8(pdf::SIGNATURE_FOLDING_STEP);
    return steps;
}

// Used by the dialog and by confirm_reinsert, so the user reads the same instructions before and
// during the job.
QString reinsert_instructions(const print::PaperPath& path)
{
    return QString::fromStdString(print::refeed_instructions(path));
}

// ---- ReinsertPicture ------------------------------------------------------------------------------

ReinsertPicture::ReinsertPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reinsertPicture"));
    // The painting uses fixed coordinates and does not scale, so a layout must not squeeze the
    // widget below its hint.
    setMinimumSize(sizeHint());
}

// update() only schedules a repaint; paintEvent then draws from the stored path.
void ReinsertPicture::set_paper_path(const print::PaperPath& path)
{
    path_ = path;
    update();
}

// Tied to the coordinates in paintEvent: the rearmost sheet ends at 44 + 80 + 6 = 130, which the
// height of 132 just covers. Moving the drawing means changing this as well.
QSize ReinsertPicture::sizeHint() const
{
    return {240, 132};
}

// turn_backs decides where the marked edge and the top of the print lie; the feed face changes
// nothing but the word in the caption.
void ReinsertPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor accent(0x2f, 0x6f, 0xb5);

    // The printer's paper tray at the top, the sheet below it, seen from above; its lines of print stand
    // for the printed side, whichever way it lies.
    const QRectF tray(20, 6, 120, 14);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(palette().color(QPalette::Mid));
    painter.drawRect(tray);
    painter.setFont(QFont(font().family(), 8));
    painter.drawText(QRectF(tray.right() + 8, tray.top() - 3, 100, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Papierfach"));

    const QRectF sheet(40, 44, 80, 80);
    // Counts down so that the sheets shifted by 6 and 3 are painted first and the unshifted one
    // ends on top, which makes it look like a stack.
    for (int i = 2; i >= 0; --i) {
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(sheet.translated(3.0 * i, 3.0 * i));
    }
    // Lines of print, their top towards the marked edge.
    painter.setPen(QPen(QColor(0x88, 0x88, 0x88), 2));
    for (int i = 0; i < 5; ++i) {
        // The sheet spans y 44 to 124. With turn_backs the lines run down from 60 to 104,
        // otherwise up from 108 to 64, so the first line is always the one nearest the marked
        // edge.
        const double y = path_.turn_backs ? sheet.top() + 16 + 11 * i : sheet.bottom() - 16 - 11 * i;
        // The fifth line ends at x 86 instead of 108, like the end of a paragraph, which shows
        // which way the text runs.
        painter.drawLine(QPointF(sheet.left() + 12, y), QPointF(sheet.right() - (i == 4 ? 34 : 12), y));
    }
    // The marked edge: in front (leading) when the stack goes in with the same edge first.
    const double marked_y = path_.turn_backs ? sheet.top() : sheet.bottom();
    painter.setPen(QPen(accent, 4));
    // The tray is drawn above the sheet, so an edge marked at the top is the one that goes in
    // first.
    painter.drawLine(QPointF(sheet.left(), marked_y), QPointF(sheet.right(), marked_y));

    // The way in.
    QPainterPath arrow;
    arrow.moveTo(80, 38);
    arrow.lineTo(72, 28);
    arrow.lineTo(88, 28);
    arrow.closeSubpath();
    painter.setPen(QPen(accent, 2));
    painter.drawLine(QPointF(80, 40), QPointF(80, 26));
    painter.setBrush(accent);
    painter.drawPath(arrow.translated(0, -4));

    painter.setPen(ink);
    // The printed side lies opposite to the side the tray prints: a tray that prints the side
    // lying down needs the printed side up, hence "oben" for FACE_DOWN.
    painter.drawText(QRectF(sheet.right() + 14, sheet.top(), 110, 80), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     QStringLiteral("bedruckt %1,\nmarkierte Kante\n%2")
                         .arg(path_.feed == print::FeedFace::FACE_DOWN ? QStringLiteral("oben") : QStringLiteral("unten"),
                              path_.turn_backs ? QStringLiteral("voran") : QStringLiteral("hinten")));
}

// ---- PrintDialog -----------------------------------------------------------------------------------

PrintDialog::PrintDialog(QWidget* parent, const pdf::BookletResult& result, QSettings& settings)
    : QDialog(parent)
    , settings_(settings)
    , sheet_counts_(print::sheet_counts(result))
    , signatures_(result.sheets_per_signature().has_value())
    , sheet_(result.options().sheet)
    , layout_(result.options().layout)
{
    setObjectName(QStringLiteral("printDialog"));
    setWindowTitle(QStringLiteral("Drucken"));
    // Everything but the buttons lies in a body that scrolls when the screen is too low for it.
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    // Created without a parent; scroll_ takes ownership in setWidget below. The widgets put into
    // its layouts become its children in the same way.
    body_ = new QWidget;
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* form = new QFormLayout;
    printer_combo = new QComboBox;
    // Stands in until the list arrives. It carries no item data, which is how _print_test_sheet
    // knows that no printer is chosen.
    printer_combo->addItem(QStringLiteral("Drucker werden gesucht ..."));
    printer_combo->setEnabled(false);
    form->addRow(QStringLiteral("Drucker"), printer_combo);
    copies_spin = new QSpinBox;
    copies_spin->setRange(1, 999);
    copies_spin->setSuffix(QStringLiteral(" Exemplar(e), sortiert"));
    form->addRow(QStringLiteral("Anzahl"), copies_spin);
    sheets_check = new QCheckBox(QStringLiteral("Nur Bögen …"));
    sheets_check->setToolTip(QStringLiteral(
        "Nur diese Bögen noch einmal drucken, Vorder- und Rückseite, etwa für einen gestauten oder verschmierten. "
        "Ein Bogen ist ein Blatt Papier; in der Seitenreihenfolge sind das vier Seiten der Datei."));
    sheets_edit = new QLineEdit;
    sheets_edit->setObjectName(QStringLiteral("sheetsEdit"));
    sheets_edit->setPlaceholderText(signatures_ ? QStringLiteral("Lage:Bögen, etwa 2:1-2, 4")
                                                : QStringLiteral("etwa 3-4, 7"));
    // Enabled by _on_sheets_changed once the box is ticked.
    sheets_edit->setEnabled(false);
    form->addRow(sheets_check, sheets_edit);
    sheets_message = new QLabel;
    sheets_message->setObjectName(QStringLiteral("sheetsMessage"));
    sheets_message->setWordWrap(true);
    sheets_message->setVisible(false);
    form->addRow(QString(), sheets_message);
    guide_check = new QCheckBox(QStringLiteral("Anleitung mitdrucken"));
    guide_check->setToolTip(QStringLiteral("Vorher ein Blatt, das in Bildern zeigt, wie die Bögen gefaltet, "
                                           "ineinandergelegt, zusammengetragen und geheftet oder genäht werden."));
    form->addRow(QString(), guide_check);
    // The guide draws the folded booklet's binding; the other layouts are cut, not gathered.
    if (result.options().layout != pdf::BookletLayout::BOOKLET) {
        // request() also checks that the box is enabled, so a guide is never asked for with these
        // layouts.
        guide_check->setEnabled(false);
        guide_check->setToolTip(QStringLiteral("Die Anleitung zeigt, wie das gefaltete Heft gebunden wird; für diese "
                                               "Heftform gibt es keine."));
    }
    layout->addLayout(form);

    // The printer's way of printing the layout's sheets: both sides over the short edge, over the long
    // edge (the small booklet), or one side only (the zine, which has no backs to put back by hand).
    const pdf::BookletLayout layout_kind = result.options().layout;
    // One button stands for the printer's own way of printing, whatever the layout calls it; only
    // its label differs. request() reports it as SHORT_EDGE in all three cases.
    short_edge_radio = new QRadioButton(
        !print::printed_on_both_sides(layout_kind)    ? QStringLiteral("Einseitig")
        : print::turns_over_long_edge(layout_kind) ? QStringLiteral("Beidseitig, über die lange Kante")
                                                   : QStringLiteral("Beidseitig, über die kurze Kante"));
    manual_radio = new QRadioButton(QStringLiteral("Manuell beidseitig"));
    short_edge_radio->setChecked(true);
    layout->addWidget(short_edge_radio);
    // Both radio buttons end up with the same parent, which is what makes them exclude each other.
    layout->addWidget(manual_radio);

    manual_box = new QWidget;
    auto* manual_layout = new QVBoxLayout(manual_box);
    manual_layout->setContentsMargins(22, 0, 0, 0);
    auto* manual_form = new QFormLayout;
    stack_combo = new QComboBox;
    // The order of the entries counts here and in feed_combo: index 1 means face up wherever the
    // boxes are read or set, and the item data is not consulted.
    stack_combo->addItem(QStringLiteral("bedruckte Seite nach unten"), QStringLiteral("face-down"));
    stack_combo->addItem(QStringLiteral("bedruckte Seite nach oben"), QStringLiteral("face-up"));
    manual_form->addRow(QStringLiteral("Blätter kommen mit der"), stack_combo);
    feed_combo = new QComboBox;
    feed_combo->addItem(QStringLiteral("unten liegt"), QStringLiteral("face-down"));
    feed_combo->addItem(QStringLiteral("oben liegt"), QStringLiteral("face-up"));
    manual_form->addRow(QStringLiteral("Das Papierfach bedruckt die Seite, die"), feed_combo);
    manual_layout->addLayout(manual_form);
    same_edge_check = new QCheckBox(QStringLiteral("Wieder eingelegt läuft die markierte Kante erneut zuerst ein"));
    manual_layout->addWidget(same_edge_check);
    auto* picture_row = new QHBoxLayout;
    picture = new ReinsertPicture;
    picture_row->addWidget(picture);
    instructions = new QLabel;
    instructions->setWordWrap(true);
    instructions->setMinimumWidth(220);
    picture_row->addWidget(instructions, 1);
    manual_layout->addLayout(picture_row);
    test_sheet_button = new QPushButton(QStringLiteral("Testblatt drucken"));
    test_sheet_button->setToolTip(
        QStringLiteral("Ein Blatt, das seine Vorderseite und die zuerst eingezogene Kante zeigt: danach lassen sich "
                       "alle drei Fragen beantworten."));
    manual_layout->addWidget(test_sheet_button, 0, Qt::AlignLeft);
    auto* test_sheet_hint = new QLabel(QStringLiteral(
        "Vorher ein Kreuz oben auf das oberste Blatt im Papierfach zeichnen: steht der Text des Testblatts auf "
        "der Seite mit dem Kreuz, bedruckt das Fach die oben liegende Seite."));
    test_sheet_hint->setWordWrap(true);
    manual_layout->addWidget(test_sheet_hint);
    layout->addWidget(manual_box);

    // The function is handed over instead of a value, so that the calibration part gets the way of
    // printing and the paper path as they stand when it asks.
    calibration = new PrintCalibration(
        result, settings,
        [this]() -> std::optional<print::PaperPath> {
            if (!manual_radio->isChecked()) {
                return std::nullopt;
            }
            return _selected_paper_path();
        },
        &gui::confirm_reinsert);
    layout->addWidget(calibration);
    // Its texts change as the printer's answers come: the dialog grows with them.
    connect(calibration, &PrintCalibration::area_checked, this, [this] { _fit_to_contents(); });

    const QStringList steps = print_plan_steps(result);
    plan = new QLabel(QStringLiteral("Druckplan:\n") + steps.join(QLatin1Char('\n')));
    plan->setObjectName(QStringLiteral("printPlan"));
    plan->setWordWrap(true);
    layout->addWidget(plan);

    message = new QLabel;
    message->setObjectName(QStringLiteral("printMessage"));
    message->setWordWrap(true);
    layout->addWidget(message);

    auto* buttons = new QDialogButtonBox;
    print_button = buttons->addButton(QStringLiteral("Drucken"), QDialogButtonBox::AcceptRole);
    // Stays off until _update_print_button finds a listed printer.
    print_button->setEnabled(false);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("printDialogScroll"));
    scroll_->setWidget(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar, whatever is wider than the view could not be reached, so
    // _fit_to_contents sets the width from what the body needs.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_, 1);
    // The button row has to stay the last item of the outer layout, because _fit_to_contents takes
    // its height from there.
    outer->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintDialog::reject);
    connect(printer_combo, &QComboBox::currentIndexChanged, this, [this] { _on_printer_changed(); });
    connect(manual_radio, &QRadioButton::toggled, this, [this] { _on_paper_path_changed(); });
    connect(stack_combo, &QComboBox::currentIndexChanged, this, [this] { _on_paper_path_changed(); });
    connect(feed_combo, &QComboBox::currentIndexChanged, this, [this] { _on_paper_path_changed(); });
    connect(same_edge_check, &QCheckBox::toggled, this, [this] { _on_paper_path_changed(); });
    connect(test_sheet_button, &QPushButton::clicked, this, [this] { _print_test_sheet(); });
    connect(sheets_check, &QCheckBox::toggled, this, [this] { _on_sheets_changed(); });
    connect(sheets_edit, &QLineEdit::textChanged, this, [this] { _on_sheets_changed(); });
    // The radio button was checked before the signals were connected, so the first state is
    // applied by hand: the manual part is hidden and the instructions are filled in. It has to
    // come after the scroll area and the buttons are in place, since it also sizes the window.
    _on_paper_path_changed();

    // Shared by the work and its completion, so the list lives as long as either needs it, even
    // after the constructor has returned.
    auto listed = std::make_shared<std::vector<print::Printer>>();
    call_.run(
        this, [listed] { *listed = print::list_printers(); },
        [this, listed](const std::optional<std::string>& error) {
            // Set for a failed listing as well: it means that an answer came, not that there are
            // printers.
            printers_answered_ = true;
            printer_combo->clear();
            if (error) {
                // The list of printers is still empty here, so this entry at index 0 matches none
                // of them and the print button stays disabled.
                printer_combo->addItem(QStringLiteral("Kein Drucker"));
                message->setText(QString::fromStdString(*error));
                emit printers_listed();
                return;
            }
            // Has to be set before _on_printer_changed runs, which uses the index of the box as an
            // index into this vector; the loop below therefore adds the entries in the same order.
            printers = *listed;
            // Filled before it is enabled, so that choosing starts with the first, the default.
            const QSignalBlocker blocker(printer_combo);
            for (const print::Printer& printer : printers) {
                // The label may carry " (Standard)", so the bare name is kept as item data, and
                // that is what request() and the test sheet read.
                printer_combo->addItem(QString::fromStdString(printer.name) +
                                           (printer.is_default ? QStringLiteral(" (Standard)") : QString()),
                                       QString::fromStdString(printer.name));
            }
            printer_combo->setEnabled(true);
            printer_combo->setCurrentIndex(0);
            // Called directly because the blocker holds back the signal of the box. With an empty
            // list the index is -1, and the call merely leaves the print button disabled.
            _on_printer_changed();
            emit printers_listed();
        });
}

PrintDialog::~PrintDialog() = default;

// Runs for each change of the box, also while it is cleared or shows a mere notice; the index
// check catches those cases and leaves the other widgets alone.
void PrintDialog::_on_printer_changed()
{
    const int index = printer_combo->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= printers.size()) {
        _update_print_button();
        return;
    }
    const print::Printer& printer = printers[static_cast<std::size_t>(index)];
    // What the printer declares decides the preselection; a printer without it cannot be asked for it.
    const bool one_sided = !print::printed_on_both_sides(layout_);
    // For a layout printed on both sides, a printer without short_edge_duplex leaves just the
    // manual way, which is then preselected. A one-sided layout turns this round: the first button
    // is always available and the manual one never.
    short_edge_radio->setEnabled(printer.short_edge_duplex || one_sided);
    manual_radio->setEnabled(!one_sided);
    (printer.short_edge_duplex || one_sided ? short_edge_radio : manual_radio)->setChecked(true);
    const print::PaperPath path = remembered_paper_path(settings_, QString::fromStdString(printer.name));
    {
        // Unblocked, each of the three settings would run _on_paper_path_changed with a mix of the
        // old and the new printer's values. One call after the block does it with all three in
        // place.
        const QSignalBlocker stack_blocker(stack_combo);
        const QSignalBlocker edge_blocker(same_edge_check);
        const QSignalBlocker feed_blocker(feed_combo);
        stack_combo->setCurrentIndex(path.face == print::StackFace::FACE_UP ? 1 : 0);
        feed_combo->setCurrentIndex(path.feed == print::FeedFace::FACE_UP ? 1 : 0);
        same_edge_check->setChecked(path.turn_backs);
    }
    _on_paper_path_changed();
    // The printer's own duplex ability is passed here, not the radio button; the button's state
    // reaches the calibration part through the function given to it in the constructor.
    calibration->set_printer(printer.name, printer.short_edge_duplex);
    _update_print_button();
}

// Has three outcomes: box not ticked gives neither choice nor problem, a readable entry gives the
// choice, and a rejected one gives the parser's message as the problem. An empty choice alone thus
// does not mean an error; callers look at the box too.
PrintDialog::SheetsEntry PrintDialog::_sheets_entry() const
{
    if (!sheets_check->isChecked()) {
        return {};
    }
    try {
        return {print::parse_sheet_choice(sheets_edit->text().toStdString(), sheet_counts_, signatures_), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromStdString(error.what())};
    }
}

// Serves both the box and the text field. With the box not ticked the second branch runs with an
// empty problem, which clears the message while it is hidden.
void PrintDialog::_on_sheets_changed()
{
    sheets_edit->setEnabled(sheets_check->isChecked());
    const SheetsEntry entry = _sheets_entry();
    sheets_message->setVisible(sheets_check->isChecked());
    if (entry.choice) {
        sheets_message->setText(QStringLiteral("Gedruckt werden: %1, Vorder- und Rückseite.")
                                    .arg(QString::fromStdString(print::sheet_choice_text(*entry.choice))));
        sheets_message->setStyleSheet(QString());
    } else {
        sheets_message->setText(entry.problem);
        sheets_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    }
    // Follows every keystroke, so the button goes off as soon as the entry can't be read.
    _update_print_button();
    _fit_to_contents();
}

// Needs an index that belongs to a listed printer, which rules out the notices shown in the box.
// The text of the sheets field counts only while its box is ticked.
void PrintDialog::_update_print_button()
{
    const int index = printer_combo->currentIndex();
    const bool printer = index >= 0 && static_cast<std::size_t>(index) < printers.size();
    print_button->setEnabled(printer && (!sheets_check->isChecked() || _sheets_entry().choice.has_value()));
}

// Reads the widgets even while the manual part is hidden, so a path is always returned; whether it
// applies is decided by the manual button.
print::PaperPath PrintDialog::_selected_paper_path() const
{
    return print::PaperPath{.face = stack_combo->currentIndex() == 1 ? print::StackFace::FACE_UP
                                                                      : print::StackFace::FACE_DOWN,
                            .turn_backs = same_edge_check->isChecked(),
                            .feed = feed_combo->currentIndex() == 1 ? print::FeedFace::FACE_UP
                                                                    : print::FeedFace::FACE_DOWN};
}

// Also runs when the manual button is toggled, since showing or hiding that part changes the
// height the window needs.
void PrintDialog::_on_paper_path_changed()
{
    manual_box->setVisible(manual_radio->isChecked());
    const print::PaperPath path = _selected_paper_path();
    picture->set_paper_path(path);
    instructions->setText(QStringLiteral("Nach den Vorderseiten: ") + reinsert_instructions(path));
    _fit_to_contents();
}

void PrintDialog::_fit_to_contents()
{
    // As wide as the body asks, at least MINIMUM_WIDTH so that the texts wrap into few lines, and as high
    // as the body then needs, up to the screen's free height (the body scrolls beyond it).
    // QWidget::adjustSize stops at two thirds of the screen and would squeeze the rows into each other.
    constexpr int MINIMUM_WIDTH = 560;
    const QRect screen_area = screen()->availableGeometry();
    const QMargins margins = layout()->contentsMargins();
    const int scroll_bar = scroll_->verticalScrollBar()->sizeHint().width();
    // The width is settled first because the wrapped texts make the height depend on it. A body
    // asking for 480 gets 560, one asking for 640 keeps 640.
    const int body_width = std::max(body_->minimumSizeHint().width(), MINIMUM_WIDTH);
    const int body_height =
        body_->hasHeightForWidth() ? body_->heightForWidth(body_width) : body_->sizeHint().height();
    const int buttons_height = layout()->itemAt(layout()->count() - 1)->sizeHint().height();
    // The vertical scroll bar's width is always added, so the body keeps its width when the bar
    // appears.
    const int width = body_width + scroll_bar + margins.left() + margins.right();
    const int height = body_height + layout()->spacing() + buttons_height + margins.top() + margins.bottom();
    // Room for the window's frame and title.
    constexpr int FRAME_ALLOWANCE = 60;
    // With a free area 768 high, a needed height of 1000 is cut to 708 and the body scrolls, while
    // the buttons stay visible outside the scroll area.
    resize(std::min(width, screen_area.width()), std::min(height, screen_area.height() - FRAME_ALLOWANCE));
}

// Read afresh from the widgets at each call. An unreadable sheet entry gives an empty choice here,
// just like no restriction at all, which is why accept() checks the entry before it calls this.
PrintRequest PrintDialog::request() const
{
    return PrintRequest{.printer = printer_combo->currentData().toString().toStdString(),
                        .copies = copies_spin->value(),
                        .way = manual_radio->isChecked() ? print::DuplexWay::MANUAL : print::DuplexWay::SHORT_EDGE,
                        .paper_path = _selected_paper_path(),
                        .adjustment = calibration->adjustment(),
                        .sheets = _sheets_entry().choice,
                        .guide = guide_check->isEnabled() && guide_check->isChecked()};
}

// Each early return leaves the dialog open with the reason shown, because QDialog::accept is not
// reached.
void PrintDialog::accept()
{
    // The printer listing uses the same call, but the print button is off until that has answered,
    // so the text can speak of the test sheet.
    if (call_.busy()) {
        message->setText(QStringLiteral("Bitte warte, bis das Testblatt übergeben ist."));
        return;
    }
    if (calibration->busy()) {
        message->setText(QStringLiteral("Bitte warte, bis das Ausrichtungsblatt übergeben ist."));
        return;
    }
    // Nothing is sent for sheets that are not there.
    if (const SheetsEntry entry = _sheets_entry(); sheets_check->isChecked() && !entry.choice) {
        message->setText(entry.problem);
        return;
    }
    const PrintRequest chosen = request();
    // With the printer's own way of printing the manual answers are hidden, so they are not stored
    // and the path kept earlier stays.
    if (chosen.way == print::DuplexWay::MANUAL) {
        remember_paper_path(settings_, QString::fromStdString(chosen.printer), chosen.paper_path);
    }
    // Comes after all refusals, so a job that was turned down stores nothing.
    calibration->remember();
    QDialog::accept();
}

void PrintDialog::_print_test_sheet()
{
    // Placeholder entries have no item data, so their name is empty. The busy check keeps a second
    // call from starting on call_ while the first one runs.
    if (call_.busy() || printer_combo->currentData().toString().isEmpty()) {
        return;
    }
    // What the work needs is copied into locals first, so that it does not touch the widgets.
    const std::string printer = printer_combo->currentData().toString().toStdString();
    const pdf::Path file = path_from_text(test_sheet_dir_.filePath(QLatin1String(print::TEST_SHEET_NAME)));
    const pdf::SheetSize sheet = sheet_;
    // Carries the job number from the work to its completion; it is shown only when there was no
    // error.
    auto id = std::make_shared<int>(0);
    test_sheet_button->setEnabled(false);
    message->setText(QStringLiteral("Testblatt wird übergeben ..."));
    call_.run(
        this,
        [printer, file, sheet, id] {
            // The file has to exist before the job that names it is submitted; if writing throws,
            // nothing is submitted.
            print::write_test_sheet(file, sheet);
            *id = print::submit(printer, print::test_sheet_job(file, sheet));
        },
        [this, printer, id](const std::optional<std::string>& error) {
            // Enabled again after a failure too, so that the user can try once more.
            test_sheet_button->setEnabled(true);
            message->setText(error ? QString::fromStdString(*error)
                                   : QStringLiteral("Testblatt an %1 übergeben (Auftrag %2).")
                                         .arg(QString::fromStdString(printer))
                                         .arg(*id));
        });
}

// Blocks in exec() until the user answers. The dialog lives on the stack and owns the widgets in
// its layout, so they go with it on return.
bool confirm_reinsert(QWidget* parent, const QString& file_name, const print::PaperPath& path)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("reinsertDialog"));
    dialog.setWindowTitle(QStringLiteral("Rückseiten drucken"));
    auto* layout = new QVBoxLayout(&dialog);
    // Both texts go in with one arg() call, so a percent sign in the file name can't disturb the
    // place of the instructions.
    auto* text = new QLabel(QStringLiteral("Die Vorderseiten von %1 werden gedruckt. Wenn alle Blätter heraus sind:\n\n%2")
                                .arg(file_name, reinsert_instructions(path)));
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    layout->addWidget(text);
    auto* picture = new ReinsertPicture;
    picture->set_paper_path(path);
    layout->addWidget(picture);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Rückseiten drucken"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Escape and closing the window count as a rejection, so the backs are confirmed by the button
    // alone.
    return dialog.exec() == QDialog::Accepted;
}

// The real steps: the dialog run modally, giving back the result code of exec(), and the same
// question for the backs that the alignment sheet uses. As they are plain function members, a
// caller can put others in their place.
PrintHooks PrintHooks::standard()
{
    return PrintHooks{.run_dialog = [](PrintDialog& dialog) { return dialog.exec(); },
                      .confirm_reinsert = &gui::confirm_reinsert};
}

}  // namespace bindorel::gui
