#pragma once

// The window's texts that name the sheet or the booklet page, and the layout; the booklet page and the
// pages a sheet carries follow the layout. With A4 and the folded booklet they are the texts of the
// plain A5 booklet, word for word.

#include "bindorel/pdf.hpp"

#include <QString>

namespace bindorel::gui {

// The label of mode "sheets": "Druckfertige A4-Bögen".
QString sheets_mode_label(pdf::SheetSize sheet, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// The hint under the mode buttons for the selected mode.
QString mode_hint_text(pdf::OutputMode mode, pdf::SheetSize sheet,
                       pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// The hint of the binding card: "... 5 Blätter ergeben 20 A5-Seiten."; for leaves and the zine, which
// are not split into signatures, that they are not.
QString binding_hint_text(pdf::SheetSize sheet, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// A choice of the sheet combo: "A4 (Heft in A5)", for the small booklet "A4 (Heft in A6)".
QString sheet_choice_text(pdf::SheetSize sheet, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// The short printing guide of the printing card: "A4 quer, beidseitig, ...".
QString print_guide_text(pdf::SheetSize sheet, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// The six printing instructions that "Hinweis kopieren" puts on the clipboard: "Papier: A4", ...
QString print_hint_text(pdf::SheetSize sheet, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

}  // namespace bindorel::gui
