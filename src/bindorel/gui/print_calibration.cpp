/*
 * Lets the user correct, for one printer at a time, how far back sides land from the front sides,
 * and shrink sheets into the printable area. set_printer() loads the remembered values and has the
 * printer's margins asked for, while the constructor has the pages' ink measured; both answers
 * meet in _show_area(), which words the label and offers the fit box. adjustment() turns the
 * controls into what a print job needs, and remember() stores them. A separate chain prints the
 * alignment sheet, in one job or as front and back with a confirmation in between. Most of this
 * applies only when sheets_ is true.
 */
#include "bindorel/gui/print_calibration.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "bindorel/print/alignment_sheet.hpp"
#include "bindorel/print/print_jobs.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace bindorel::gui {
namespace {

// Each printer has its own group below PAPER_PATH: for a printer P the box is stored under
// PAPER_PATH/P/fit_printable. Reading and writing both go through here, so the keys cannot drift
// apart.
QString calibration_key(const QString& printer, const char* value)
{
    return settings_keys::PAPER_PATH + QLatin1Char('/') + printer + QLatin1Char('/') + QLatin1String(value);
}

QDoubleSpinBox* offset_spin(const QString& prefix)
{
    // Created without a parent; the row layout it is added to hands it to the widget.
    auto* spin = new QDoubleSpinBox;
    spin->setRange(-print::MAX_BACK_OFFSET_MM, print::MAX_BACK_OFFSET_MM);
    spin->setSingleStep(print::BACK_OFFSET_STEP_MM);
    spin->setDecimals(1);
    spin->setPrefix(prefix);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

// A value of the spin box in the steps the alignment sheet shows.
double in_steps(double mm)
{
    // With a step of 0.5, a value of 1.3 gives round(2.6) = 3 steps and so 1.5 mm.
    return std::round(mm / print::BACK_OFFSET_STEP_MM) * print::BACK_OFFSET_STEP_MM;
}

}  // namespace

print::BackOffset remembered_back_offset(QSettings& settings, const QString& printer)
{
    const auto value = [&](const char* key) {
        // A missing or non-numeric entry reads as 0, which means no correction. Clamping comes
        // after rounding, so that rounding up cannot leave the range the spin boxes accept.
        const double mm = in_steps(settings.value(calibration_key(printer, key), 0.0).toDouble());
        return std::clamp(mm, -print::MAX_BACK_OFFSET_MM, print::MAX_BACK_OFFSET_MM);
    };
    return print::BackOffset{.x_mm = value("back_offset_x_mm"), .y_mm = value("back_offset_y_mm")};
}

bool remembered_fit_printable(QSettings& settings, const QString& printer)
{
    return settings.value(calibration_key(printer, "fit_printable"), false).toBool();
}

void remember_calibration(QSettings& settings, const QString& printer, const print::BackOffset& offset,
                          bool fit_printable)
{
    settings.setValue(calibration_key(printer, "back_offset_x_mm"), offset.x_mm);
    settings.setValue(calibration_key(printer, "back_offset_y_mm"), offset.y_mm);
    settings.setValue(calibration_key(printer, "fit_printable"), fit_printable);
}

// The result is only read during construction, and what is needed later is copied. The settings
// are kept by reference and must outlive this widget.
PrintCalibration::PrintCalibration(const pdf::BookletResult& result, QSettings& settings, ManualPath manual_path,
                                   ConfirmReinsert confirm, QWidget* parent)
    : QWidget(parent)
    , confirm_reinsert(std::move(confirm))
    , settings_(settings)
    , sheet_(result.options().sheet)
    , sheets_(result.mode() == pdf::OutputMode::SHEETS && result.options().layout != pdf::BookletLayout::SMALL)
    , manual_path_(std::move(manual_path))
{
    setObjectName(QStringLiteral("printCalibration"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Versatz der Rückseiten"));
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    offset_x_spin = offset_spin(QStringLiteral("X "));
    offset_y_spin = offset_spin(QStringLiteral("Y "));
    row->addWidget(offset_x_spin);
    row->addWidget(offset_y_spin);
    alignment_sheet_button = new QPushButton(QStringLiteral("Ausrichtungsblatt drucken"));
    alignment_sheet_button->setToolTip(
        QStringLiteral("Ein Blatt mit Millimeterskalen auf der Vorderseite und Strichen auf der Rückseite, "
                       "beidseitig gedruckt wie die Bögen."));
    row->addWidget(alignment_sheet_button);
    row->addStretch(1);
    layout->addLayout(row);
    // The text follows the reason the offset does or does not apply: full sheets, page order only,
    // or the small booklet.
    auto* explanation = new QLabel(
        sheets_ ? QStringLiteral("Ausrichtungsblatt drucken und mit der Vorderseite zu dir gegen das Licht halten: "
                                 "Wo die kräftigen Striche der Rückseite auf den Skalen stehen, steht der Versatz "
                                 "(X nach rechts, Y nach oben, in halben Millimetern). Bindorel verschiebt die "
                                 "Rückseiten bei diesem Drucker um das Gegenteil.")
        : result.mode() == pdf::OutputMode::ORDER
            ? QStringLiteral("Bei „Nur Seitenreihenfolge“ legt der Drucker die Seiten selbst auf den Bogen und "
                             "passt sie in seinen Druckbereich ein; ein Versatz der Rückseiten wird nur bei "
                             "druckfertigen Bögen ausgeglichen.")
            : QStringLiteral("Das kleine Heft wendet über die lange Kante: Versatz und Druckbereich gelten nur für "
                             "Bögen, die wie das Ausrichtungsblatt über die kurze Kante wenden."));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    alignment_message = new QLabel;
    alignment_message->setObjectName(QStringLiteral("alignmentMessage"));
    alignment_message->setWordWrap(true);
    alignment_message->hide();
    layout->addWidget(alignment_message);
    fit_check = new QCheckBox(QStringLiteral("In den Druckbereich einpassen"));
    fit_check->setToolTip(QStringLiteral("Jeder Bogen wird um seine Mitte verkleinert, bis er im Druckbereich liegt; "
                                         "die Falz bleibt, wo sie ist."));
    layout->addWidget(fit_check);
    area_label = new QLabel;
    area_label->setObjectName(QStringLiteral("printableArea"));
    area_label->setWordWrap(true);
    layout->addWidget(area_label);
    // Without sheets_ the offset cannot be edited, but the alignment sheet can still be printed.
    offset_x_spin->setEnabled(sheets_);
    offset_y_spin->setEnabled(sheets_);
    // Stays hidden until _show_area() knows margins that leave something to fit.
    fit_check->hide();
    area_label->setVisible(sheets_);

    connect(alignment_sheet_button, &QPushButton::clicked, this, [this] { _print_alignment_sheet(); });

    if (sheets_) {
        // Filled by the work function and read by the completion handler. The work uses no member
        // of the widget, only this shared list and its own copy of the file names.
        auto found = std::make_shared<std::vector<pdf::PageInk>>();
        const std::vector<pdf::Path> files = print::files_to_print(result);
        ink_call_.run(
            this,
            [found, files] {
                for (const pdf::Path& file : files) {
                    // Pages of all files go into one list, so the counts in the label cover the
                    // whole print, not a single file.
                    const std::vector<pdf::PageInk> pages = pdf::page_ink(file);
                    found->insert(found->end(), pages.begin(), pages.end());
                }
            },
            [this, found](const std::optional<std::string>& error) {
                // At most one of ink_failed_ and ink_ gets set; while neither is, the measurement
                // is still running.
                if (error) {
                    ink_failed_ = true;
                } else {
                    ink_ = std::move(*found);
                }
                _show_area();
            });
    }
}

PrintCalibration::~PrintCalibration() = default;

// Loading replaces what the controls show, so values set for the previous printer are lost unless
// remember() was called before the switch.
void PrintCalibration::set_printer(const std::string& printer, bool two_sided)
{
    printer_ = printer;
    two_sided_ = two_sided;
    const QString name = QString::fromStdString(printer);
    const print::BackOffset offset = remembered_back_offset(settings_, name);
    offset_x_spin->setValue(offset.x_mm);
    offset_y_spin->setValue(offset.y_mm);
    fit_check->setChecked(remembered_fit_printable(settings_, name));
    // Margins are asked for once per printer name and then kept in margins_, including the answer
    // that there are none.
    if (sheets_ && !margins_.contains(printer)) {
        _ask_margins(printer, two_sided);
    }
    _show_area();
}

void PrintCalibration::_ask_margins(const std::string& printer, bool two_sided)
{
    // One question at a time: a printer chosen meanwhile is asked for next.
    if (margins_call_.busy()) {
        // A later choice overwrites an earlier waiting one, so of several printers clicked through
        // quickly only the last is asked for.
        pending_margins_ = {printer, two_sided};
        return;
    }
    auto margins = std::make_shared<std::optional<print::PaperMargins>>();
    const pdf::SheetSize sheet = sheet_;
    margins_call_.run(
        this, [printer, two_sided, sheet, margins] { *margins = print::printer_margins(printer, sheet, two_sided); },
        [this, printer, margins](const std::optional<std::string>& error) {
            // A printer that cannot be asked counts as one that names no printable area.
            margins_[printer] = error ? std::nullopt : *margins;
            if (pending_margins_) {
                // Copied out rather than referenced, because the reset on the next line destroys
                // the stored pair.
                const auto [next, next_two_sided] = *pending_margins_;
                pending_margins_.reset();
                // The waiting printer may be the one just answered, if the user switched away and
                // back. Asking from inside the handler relies on margins_call_ no longer being
                // busy here; otherwise the question would only be put back into pending_margins_.
                if (!margins_.contains(next)) {
                    _ask_margins(next, next_two_sided);
                }
            }
            // Shows the state of printer_, which may no longer be the printer this answer belongs
            // to.
            _show_area();
        });
}

// True once the label has its final wording for the current printer. Ink matters only where there
// are real margins: with no named area or a borderless printer the answer is complete without it,
// and a failed measurement counts as an answer too.
bool PrintCalibration::area_known() const
{
    if (!sheets_) {
        return true;
    }
    const auto found = margins_.find(printer_);
    if (found == margins_.end()) {
        return false;
    }
    return !found->second || found->second->borderless() || ink_ || ink_failed_;
}

// Called after every change of printer, margins or ink, in whatever order these arrive, and works
// out the label afresh from the stored state. An entry missing from margins_ means not answered
// yet, while an entry without a value means the printer names no area.
void PrintCalibration::_show_area()
{
    if (!sheets_) {
        return;
    }
    const QString sheet = QString::fromStdString(pdf::sheet_name(sheet_));
    const auto found = margins_.find(printer_);
    bool offered = false;
    if (printer_.empty() || found == margins_.end()) {
        area_label->setText(QStringLiteral("Der Druckbereich wird erfragt …"));
    } else if (!found->second) {
        area_label->setText(QStringLiteral("Der Drucker nennt keinen Druckbereich für %1.").arg(sheet));
    } else if (found->second->borderless()) {
        area_label->setText(QStringLiteral("Der Drucker druckt %1 bis an den Rand.").arg(sheet));
    } else {
        offered = true;
        const QString margin = QString::fromStdString(print::margins_text(*found->second));
        if (ink_failed_) {
            area_label->setText(QStringLiteral("%1; ob der Inhalt hineinreicht, ließ sich nicht prüfen.").arg(margin));
        } else if (!ink_) {
            area_label->setText(QStringLiteral("%1; der Inhalt wird geprüft …").arg(margin));
        } else {
            // Only the number of pages found is used: two inked pages out of eight read as "Auf 2
            // von 8 Bogenseiten".
            const std::vector<int> inked = print::pages_inked_into_margins(*ink_, *found->second);
            area_label->setText(
                inked.empty()
                    ? QStringLiteral("%1: Der Inhalt liegt ganz im Druckbereich dieses Druckers.").arg(margin)
                    : QStringLiteral("Auf %1 von %2 Bogenseiten reicht der Inhalt in den Rand, den dieser Drucker "
                                     "nicht bedruckt (%3): Dort fehlt er im Druck.")
                          .arg(inked.size())
                          .arg(ink_->size())
                          .arg(margin));
        }
    }
    // Hiding the box does not untick it, which is why adjustment() tests the margins again instead
    // of relying on the tick alone.
    fit_check->setVisible(offered);
    // Also emitted while answers are still due, so a listener has to ask area_known() whether the
    // check is finished.
    emit area_checked();
}

print::SheetAdjustment PrintCalibration::adjustment() const
{
    print::SheetAdjustment adjustment;
    if (!sheets_) {
        return adjustment;
    }
    // The spin boxes take one decimal, so a typed 0.7 is possible; with a step of 0.5 it counts as
    // 0.5, in line with the scales of the alignment sheet.
    adjustment.back_offset = print::BackOffset{.x_mm = in_steps(offset_x_spin->value()),
                                               .y_mm = in_steps(offset_y_spin->value())};
    const auto found = margins_.find(printer_);
    // A remembered tick can be set before the margins have arrived, or for a printer that names
    // none. The scale then keeps its default.
    if (fit_check->isChecked() && found != margins_.end() && found->second && !found->second->borderless()) {
        adjustment.scale = print::fit_scale(*found->second, sheet_);
    }
    return adjustment;
}

void PrintCalibration::remember()
{
    // Without sheets_, adjustment() returns defaults, and storing them would overwrite the offsets
    // found earlier for this printer.
    if (printer_.empty() || !sheets_) {
        return;
    }
    const print::SheetAdjustment chosen = adjustment();
    // The tick is stored, not the scale, because the scale depends on the sheet size and on
    // margins that are asked for anew.
    remember_calibration(settings_, QString::fromStdString(printer_), chosen.back_offset, fit_check->isChecked());
}

// Everything the work needs is copied here at the click, so a printer chosen while the call runs
// does not redirect this job. A second click during the call does nothing.
void PrintCalibration::_print_alignment_sheet()
{
    if (alignment_call_.busy() || printer_.empty()) {
        return;
    }
    const std::string printer = printer_;
    const pdf::SheetSize sheet = sheet_;
    const pdf::Path file = path_from_text(folder_.filePath(QLatin1String(print::ALIGNMENT_SHEET_NAME)));
    // Asked once, so that the work and its completion handler take the same branch. No value means
    // the printer turns the sheet itself and one job is enough.
    const std::optional<print::PaperPath> manual = manual_path_();
    const print::DuplexHalves halves = print::duplex_half_names(file, path_from_text(folder_.path()));
    auto id = std::make_shared<int>(0);
    // Stays disabled through the whole manual chain, including the confirmation, and is enabled
    // again at each of its ends.
    alignment_sheet_button->setEnabled(false);
    alignment_message->show();
    alignment_message->setText(QStringLiteral("Ausrichtungsblatt wird übergeben ..."));
    alignment_call_.run(
        this,
        [printer, sheet, file, manual, halves, id] {
            // The sheet is written without adjustment(), so the user reads the printer's full
            // offset and not what is left after the current correction.
            print::write_alignment_sheet(file, sheet);
            if (!manual) {
                *id = print::submit(printer, print::alignment_sheet_job(file, sheet));
                return;
            }
            // By hand, the way the booklet's sheets go: the front, then the back on the stack put back.
            print::write_duplex_halves(file, pdf::OutputMode::SHEETS, *manual, halves);
            *id = print::submit(printer, print::job_for(halves.fronts, pdf::OutputMode::SHEETS, 1, false, sheet));
        },
        [this, printer, manual, id](const std::optional<std::string>& error) {
            // This is the end for a failed call and for a single two-sided job; only a front
            // printed by hand goes on to the confirmation.
            if (error || !manual) {
                alignment_sheet_button->setEnabled(true);
                alignment_message->setText(
                    error ? QString::fromStdString(*error)
                          : QStringLiteral("Ausrichtungsblatt an %1 übergeben (Auftrag %2).")
                                .arg(QString::fromStdString(printer))
                                .arg(*id));
                // Marks the end of the attempt and not its success: it is also emitted after an
                // error and after a declined back side.
                emit alignment_sheet_submitted();
                return;
            }
            // The back must not be sent before the user has put the stack back, or it would land
            // on fresh paper.
            if (!confirm_reinsert(this, QString::fromUtf8(print::ALIGNMENT_SHEET_NAME), *manual)) {
                alignment_sheet_button->setEnabled(true);
                alignment_message->setText(QStringLiteral("Die Rückseite des Ausrichtungsblatts wurde nicht gedruckt."));
                emit alignment_sheet_submitted();
                return;
            }
            _submit_alignment_back();
        });
}

// Second half of the manual way, reached only after the confirmation. The back file was already
// written together with the front, so this only submits it.
void PrintCalibration::_submit_alignment_back()
{
    const std::string printer = printer_;
    const pdf::SheetSize sheet = sheet_;
    const pdf::Path file = path_from_text(folder_.filePath(QLatin1String(print::ALIGNMENT_SHEET_NAME)));
    // Yields the same names as in _print_alignment_sheet(), because it is given the same file and
    // folder. The two places must stay in step, or this would look for a back file that was never
    // written.
    const print::DuplexHalves halves = print::duplex_half_names(file, path_from_text(folder_.path()));
    auto id = std::make_shared<int>(0);
    alignment_call_.run(
        this,
        [printer, sheet, halves, id] {
            *id = print::submit(printer, print::job_for(halves.backs, pdf::OutputMode::SHEETS, 1, false, sheet));
        },
        [this, printer, id](const std::optional<std::string>& error) {
            alignment_sheet_button->setEnabled(true);
            alignment_message->setText(error ? QString::fromStdString(*error)
                                             : QStringLiteral("Ausrichtungsblatt an %1 übergeben (Rückseite: Auftrag %2).")
                                                   .arg(QString::fromStdString(printer))
                                                   .arg(*id));
            emit alignment_sheet_submitted();
        });
}

}  // namespace bindorel::gui
