/*
 * Holds the advanced booklet options in a collapsible panel and turns them into the BookletOptions
 * of a job. The controls keep whatever the user entered, while options() passes on only what
 * counts for the current output mode and layout. The mode belongs to someone else and is asked for
 * through a callback, so mode_changed() must be called when it changes. update_controls() is the
 * common end of each change: it derives the enabling, the sheet names and the collapsed summary
 * from the current state. save() and restore() work on the raw control values, not on the filtered
 * options.
 */
#include "bindorel/gui/cards/options_card.hpp"

#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "bindorel/gui/sheet_texts.hpp"
#include "bindorel/gui/thickness_spin_box.hpp"
#include "bindorel/gui/wrapping_label.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace bindorel::gui {
namespace {

const QString SHOW = QStringLiteral("Anzeigen");
const QString HIDE = QStringLiteral("Ausblenden");

// The sheet combo's choices, in their order.
constexpr pdf::SheetSize SHEETS[] = {pdf::SheetSize::A4, pdf::SheetSize::A3, pdf::SheetSize::LETTER,
                                     pdf::SheetSize::LEGAL};

// The range also guards restored values, because setValue() pins to it: a stored -3 becomes 0.
QSpinBox* millimetre_spin()
{
    auto* spin = new QSpinBox;
    spin->setRange(0, pdf::MAX_CELL_SPACE_MM);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

// Whether the layout's sheets are folded and nested, so that paper thickness and fold marks apply.
bool folded_layout(pdf::BookletLayout layout)
{
    return layout == pdf::BookletLayout::BOOKLET || layout == pdf::BookletLayout::SMALL;
}

}  // namespace

// The callback is already called during construction, through update_controls(), so it must be
// callable by then and whatever it reads must exist. An empty function would throw there.
OptionsCard::OptionsCard(QSettings& settings, std::function<pdf::OutputMode()> mode, QWidget* parent)
    : QFrame(parent), settings_(settings), mode_(std::move(mode))
{
    QVBoxLayout* layout = card_layout(this, 9);

    auto* heading = new QHBoxLayout;
    heading->addWidget(labelled(QStringLiteral("Erweitert"), "sectionTitle"));
    // While collapsed, the options that are set are named here, so that none goes unnoticed. It wraps:
    // on one line, three options would widen the panel beyond its view.
    options_summary_ = new WrappingLabel;
    options_summary_->setObjectName(QStringLiteral("hint"));
    options_summary_->setVisible(false);
    heading->addWidget(options_summary_, 1);
    heading->addStretch(0);
    options_toggle_ = new QPushButton(SHOW);
    // The button's checked state is the only record of whether the panel is expanded; the summary
    // and save() read it from there.
    options_toggle_->setCheckable(true);
    // Aligned to the top, the button stays beside the heading when the summary wraps onto more
    // lines.
    heading->addWidget(options_toggle_, 0, Qt::AlignTop);
    layout->addLayout(heading);

    options_body_ = new QWidget;
    auto* body = new QVBoxLayout(options_body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(9);

    layout_combo_ = new QComboBox;
    // Each item shows a readable name and carries the text form as its data. options(), save() and
    // restore() use only the data, so the shown names can change without touching stored settings.
    for (pdf::BookletLayout kind : {pdf::BookletLayout::BOOKLET, pdf::BookletLayout::SMALL,
                                    pdf::BookletLayout::CUT_STACK, pdf::BookletLayout::ZINE}) {
        layout_combo_->addItem(QString::fromStdString(pdf::booklet_layout_name(kind)),
                               QString::fromStdString(pdf::to_text(kind)));
    }
    body->addLayout(labelled_row(QStringLiteral("Heftform"), layout_combo_));
    body->addWidget(labelled(QStringLiteral("Das kleine Heft und das Zine gibt es nur als druckfertige Bögen; "
                                            "Einzelblätter und Zine werden nicht in Bindelagen aufgeteilt."),
                             "hint", true));

    sheet_combo_ = new QComboBox;
    // The items must follow SHEETS one for one, because update_controls() renames item i from
    // SHEETS[i].
    for (pdf::SheetSize sheet : SHEETS) {
        sheet_combo_->addItem(sheet_choice_text(sheet), QString::fromStdString(pdf::to_text(sheet)));
    }
    body->addLayout(labelled_row(QStringLiteral("Bogenformat"), sheet_combo_));

    turn_check_ = new QCheckBox(QStringLiteral("Querformatige Seiten drehen"));
    body->addWidget(turn_check_);
    body->addWidget(labelled(
        QStringLiteral("Querformatige Seiten werden gegen den Uhrzeigersinn gedreht und füllen so die Heftseite."),
        "hint", true));

    thickness_spin_ = new ThicknessSpinBox;
    body->addLayout(labelled_row(QStringLiteral("Papierstärke"), thickness_spin_));
    body->addWidget(labelled(QStringLiteral("Gefaltete Blätter stehen innen vor; ihre Seiten rücken dafür zur Falz. "
                                            "Nur für druckfertige Bögen."),
                             "hint", true));

    rtl_check_ = new QCheckBox(QStringLiteral("Bindung rechts"));
    body->addWidget(rtl_check_);
    body->addWidget(labelled(
        QStringLiteral("Für Arabisch, Hebräisch oder Japanisch: Das Heft wird von rechts nach links gelesen."),
        "hint", true));

    // The page layout on the sheets; mode "order" keeps the pages as they are.
    body->addSpacing(6);
    body->addWidget(labelled(QStringLiteral("Seiten auf den Bögen"), "fieldLabel"));
    sheets_only_hint_ = labelled(QStringLiteral("Nur für druckfertige Bögen: In der Seitenreihenfolge bleiben die "
                                                "Seiten, wie sie sind."),
                                 "hint", true);
    body->addWidget(sheets_only_hint_);
    gutter_spin_ = millimetre_spin();
    margin_spin_ = millimetre_spin();
    // The returned row is extended with a second label and field, so that gutter and margin share
    // one line; both fields have stretch 1 and divide the spare width.
    auto* spaces = labelled_row(QStringLiteral("Bundsteg"), gutter_spin_);
    spaces->addSpacing(12);
    spaces->addWidget(labelled(QStringLiteral("Rand"), "fieldLabel"));
    spaces->addWidget(margin_spin_, 1);
    body->addLayout(spaces);
    body->addWidget(labelled(QStringLiteral("Frei bleiben neben der Falz (Bundsteg) und an den übrigen Kanten "
                                            "jeder Seite (Rand)."),
                             "hint", true));
    scale_combo_ = new QComboBox;
    for (pdf::PageScale scale : {pdf::PageScale::FIT, pdf::PageScale::ACTUAL, pdf::PageScale::FILL}) {
        scale_combo_->addItem(QString::fromStdString(pdf::page_scale_name(scale)),
                              QString::fromStdString(pdf::to_text(scale)));
    }
    body->addLayout(labelled_row(QStringLiteral("Skalierung"), scale_combo_));
    body->addWidget(labelled(QStringLiteral("Einpassen zeigt jede Seite ganz, Originalgröße in 100 % (zu große "
                                            "werden abgeschnitten), Füllen bedeckt die Seite ganz."),
                             "hint", true));
    trim_check_ = new QCheckBox(QStringLiteral("Weiße Ränder entfernen"));
    body->addWidget(trim_check_);
    body->addWidget(labelled(QStringLiteral("Die Seiten werden nach ihrem bedruckten Bereich eingepasst; die "
                                            "Schrift wird größer."),
                             "hint", true));
    fold_marks_check_ = new QCheckBox(QStringLiteral("Falzmarken"));
    body->addWidget(fold_marks_check_);
    body->addWidget(labelled(QStringLiteral("Zwei kurze Striche an der Falz auf der Vorderseite jedes Bogens."),
                             "hint", true));
    collation_marks_check_ = new QCheckBox(QStringLiteral("Lagenmarken"));
    body->addWidget(collation_marks_check_);
    body->addWidget(labelled(QStringLiteral("Ein kurzer Balken auf dem Rücken jeder Lage, je Lage ein Stück tiefer: "
                                            "Zusammengetragen ergeben sie eine Treppe, eine fehlende oder "
                                            "vertauschte Lage fällt sofort auf."),
                             "hint", true));

    // Starts collapsed, in step with the unchecked button and its "Anzeigen" text.
    options_body_->setVisible(false);
    layout->addWidget(options_body_);

    // Expanding alters no option, so this connection does not emit changed().
    connect(options_toggle_, &QPushButton::toggled, this, [this](bool expanded) { set_expanded(expanded); });
    // Enabling and summary are refreshed first, so a listener of changed() sees a card that is
    // already consistent.
    const auto react = [this] {
        update_controls();
        emit changed();
    };
    // The connections come after the combo boxes are filled and all controls exist. The first
    // addItem() on an empty combo moves its index from -1 to 0, which would otherwise run react
    // while later controls were still null.
    connect(layout_combo_, &QComboBox::currentIndexChanged, this, react);
    connect(sheet_combo_, &QComboBox::currentIndexChanged, this, react);
    connect(turn_check_, &QCheckBox::toggled, this, react);
    connect(thickness_spin_, &QSpinBox::valueChanged, this, react);
    connect(rtl_check_, &QCheckBox::toggled, this, react);
    connect(gutter_spin_, &QSpinBox::valueChanged, this, react);
    connect(margin_spin_, &QSpinBox::valueChanged, this, react);
    connect(scale_combo_, &QComboBox::currentIndexChanged, this, react);
    connect(trim_check_, &QCheckBox::toggled, this, react);
    connect(fold_marks_check_, &QCheckBox::toggled, this, react);
    connect(collation_marks_check_, &QCheckBox::toggled, this, react);
    // Sets the enabling, the sheet names and the summary for the starting values, as none of the
    // signals above has fired yet.
    update_controls();
}

// Layout, sheet, turning and reading direction are filled in for both modes. The remaining fields
// are filled only for finished sheets; in page order they keep the defaults of BookletOptions,
// even if the controls show something else.
pdf::BookletOptions OptionsCard::options() const
{
    pdf::BookletOptions options;
    // The data is parsed back from its text form; text that is not recognised, or a combo without
    // a selection, gives the folded booklet.
    options.layout = pdf::booklet_layout_from_text(layout_combo_->currentData().toString().toStdString())
                         .value_or(pdf::BookletLayout::BOOKLET);
    options.sheet = pdf::sheet_size_from_text(sheet_combo_->currentData().toString().toStdString())
                        .value_or(pdf::SheetSize::A4);
    options.turn_landscape = turn_check_->isChecked();
    options.right_to_left = rtl_check_->isChecked();
    if (mode_() == pdf::OutputMode::SHEETS) {
        const bool folded = folded_layout(options.layout);
        // Thickness only reaches the job when sheets are folded: with a value of 12 in the box,
        // BOOKLET and SMALL pass on 12, CUT_STACK and ZINE pass on 0. The fold marks below follow
        // the same rule.
        options.paper_thickness_hundredths = folded ? thickness_spin_->value() : 0;
        options.gutter_mm = gutter_spin_->value();
        options.margin_mm = margin_spin_->value();
        options.scale = pdf::page_scale_from_text(scale_combo_->currentData().toString().toStdString())
                            .value_or(pdf::PageScale::FIT);
        options.trim_white = trim_check_->isChecked();
        options.fold_marks = folded && fold_marks_check_->isChecked();
        // Only the folded booklet gathers signatures at a spine.
        options.collation_marks = options.layout == pdf::BookletLayout::BOOKLET && collation_marks_check_->isChecked();
    }
    return options;
}

// The card gets no notice of its own when the mode changes. This refreshes what depends on it and
// emits nothing, since no option was edited here.
void OptionsCard::mode_changed()
{
    update_controls();
}

void OptionsCard::set_expanded(bool expanded)
{
    // A call from code finds the button out of step, flips it and leaves the work to the nested
    // call that toggled triggers. A click arrives with the button already flipped and passes
    // straight through. Either way the lines below run once, and the button and body cannot drift
    // apart.
    if (options_toggle_->isChecked() != expanded) {
        options_toggle_->setChecked(expanded);  // comes back here through toggled
        return;
    }
    options_body_->setVisible(expanded);
    options_toggle_->setText(expanded ? HIDE : SHOW);
    // The summary is visible only while collapsed, so it has to be worked out again after the
    // button has changed.
    update_controls();
}

void OptionsCard::restore()
{
    // Each setter that really changes a value fires react, so changed() can go out several times
    // while later controls still hold their old values. A missing key selects the default given
    // here; a stored but unknown text leaves the current selection alone.
    set_combo_value(layout_combo_, settings_.value(settings_keys::BOOKLET_LAYOUT, QStringLiteral("booklet")).toString());
    set_combo_value(sheet_combo_, settings_.value(settings_keys::SHEET_SIZE, QStringLiteral("a4")).toString());
    turn_check_->setChecked(stored_flag(settings_, settings_keys::TURN_LANDSCAPE));
    // Unreadable text counts as 0, and the box's own range applies to numbers. Setting works on
    // disabled controls too, so the order of restoring mode and options does not decide which
    // values arrive.
    thickness_spin_->setValue(stored_whole_number(settings_, settings_keys::PAPER_THICKNESS_HUNDREDTHS).value_or(0));
    rtl_check_->setChecked(stored_flag(settings_, settings_keys::RIGHT_TO_LEFT));
    gutter_spin_->setValue(stored_whole_number(settings_, settings_keys::GUTTER_MM).value_or(0));
    margin_spin_->setValue(stored_whole_number(settings_, settings_keys::MARGIN_MM).value_or(0));
    set_combo_value(scale_combo_, settings_.value(settings_keys::PAGE_SCALE, QStringLiteral("fit")).toString());
    trim_check_->setChecked(stored_flag(settings_, settings_keys::TRIM_WHITE));
    fold_marks_check_->setChecked(stored_flag(settings_, settings_keys::FOLD_MARKS));
    collation_marks_check_->setChecked(stored_flag(settings_, settings_keys::COLLATION_MARKS));
    // If the stored state already matches the button, no toggled is fired and set_expanded() does
    // its work directly.
    set_expanded(stored_flag(settings_, settings_keys::OPTIONS_EXPANDED));
    update_controls();
}

// The control values are written, not the result of options(). A thickness of 12 is therefore kept
// when the layout is ZINE or the mode is page order, although the job would get 0 or the default.
void OptionsCard::save() const
{
    settings_.setValue(settings_keys::BOOKLET_LAYOUT, layout_combo_->currentData().toString());
    settings_.setValue(settings_keys::SHEET_SIZE, sheet_combo_->currentData().toString());
    settings_.setValue(settings_keys::TURN_LANDSCAPE, turn_check_->isChecked());
    settings_.setValue(settings_keys::PAPER_THICKNESS_HUNDREDTHS, thickness_spin_->value());
    settings_.setValue(settings_keys::RIGHT_TO_LEFT, rtl_check_->isChecked());
    settings_.setValue(settings_keys::GUTTER_MM, gutter_spin_->value());
    settings_.setValue(settings_keys::MARGIN_MM, margin_spin_->value());
    settings_.setValue(settings_keys::PAGE_SCALE, scale_combo_->currentData().toString());
    settings_.setValue(settings_keys::TRIM_WHITE, trim_check_->isChecked());
    settings_.setValue(settings_keys::FOLD_MARKS, fold_marks_check_->isChecked());
    settings_.setValue(settings_keys::COLLATION_MARKS, collation_marks_check_->isChecked());
    // Taken from the button, as this is a state of the panel and not part of BookletOptions.
    settings_.setValue(settings_keys::OPTIONS_EXPANDED, options_toggle_->isChecked());
}

// Works only from the current controls and the mode callback, so it can be called at any time
// after construction and repeated without effect. It sets no option value and therefore cannot
// trigger react again.
void OptionsCard::update_controls()
{
    // The controls keep their values in mode "order"; they count again when mode "sheets" returns.
    const bool sheets = mode_() == pdf::OutputMode::SHEETS;
    // These four depend on the mode alone; thickness and the two kinds of marks also depend on the
    // layout and are handled further down.
    for (QWidget* control : std::initializer_list<QWidget*>{gutter_spin_, margin_spin_, scale_combo_, trim_check_}) {
        control->setEnabled(sheets);
    }
    const pdf::BookletLayout layout =
        pdf::booklet_layout_from_text(layout_combo_->currentData().toString().toStdString()).value_or(pdf::BookletLayout::BOOKLET);
    // The choices name the booklet page, which the layout sets.
    for (int index = 0; index < sheet_combo_->count(); ++index) {
        // Only the shown text is replaced. Index and data stay, so the selection is kept and
        // currentIndexChanged does not lead back into this method.
        sheet_combo_->setItemText(index, sheet_choice_text(SHEETS[index], layout));
    }
    const bool folded = folded_layout(layout);
    // The conditions here mirror those in options() and must change together with them; otherwise
    // a control could be enabled without having an effect, or the reverse.
    thickness_spin_->setEnabled(sheets && folded);
    fold_marks_check_->setEnabled(sheets && folded);
    collation_marks_check_->setEnabled(sheets && layout == pdf::BookletLayout::BOOKLET);
    sheets_only_hint_->setVisible(!sheets);
    // The summary is made from options(), so a value that does not count for the current mode and
    // layout is already dropped: fold marks ticked under CUT_STACK arrive here as false.
    const QString summary = QString::fromStdString(pdf::options_summary(options()));
    options_summary_->setText(summary);
    // Hidden when expanded, because the controls themselves are then in view, and when there is
    // nothing to name.
    options_summary_->setVisible(!options_toggle_->isChecked() && !summary.isEmpty());
}

}  // namespace bindorel::gui
