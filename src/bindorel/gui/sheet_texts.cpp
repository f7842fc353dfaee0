/*
 * Composes the German labels, hints and printing instructions that depend on the sheet size and
 * the booklet layout. The functions hold no state: each picks a sentence by layout, and by mode
 * where that matters, and fills in names that the pdf engine supplies through name_of and
 * page_name_of. The plain folded booklet has its own wording here, while the printing texts of
 * other layouts are partly taken from the engine. Paper orientation and flip edge are spelled out
 * in several functions, so a change to one has to be carried to the others.
 */
#include "bindorel/gui/sheet_texts.hpp"

#include <QStringList>

namespace bindorel::gui {
namespace {

QString name_of(pdf::SheetSize sheet)
{
    return QString::fromStdString(pdf::sheet_name(sheet));
}

QString page_name_of(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    return QString::fromStdString(pdf::booklet_page_name(sheet, layout));
}

}  // namespace

QString sheets_mode_label(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    // The options not named here keep their defaults, so the label varies with sheet and layout
    // only.
    return QString::fromStdString(pdf::mode_label(true, pdf::BookletOptions{.layout = layout, .sheet = sheet}));
}

QString mode_hint_text(pdf::OutputMode mode, pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    // The layouts for which two pages per sheet in the print dialog are enough; with the others,
    // mode ORDER gets a refusal instead of a hint.
    const bool imposed_by_printer = layout == pdf::BookletLayout::BOOKLET || layout == pdf::BookletLayout::CUT_STACK;
    // Has to come first: the ORDER branch further down names no layout and would otherwise tell a
    // SMALL or ZINE user to print two pages per sheet.
    if (mode == pdf::OutputMode::ORDER && !imposed_by_printer) {
        return QStringLiteral("Diese Heftform gibt es nur als druckfertige Bögen: zwei Seiten pro Blatt reichen "
                              "dafür nicht.");
    }
    if (mode == pdf::OutputMode::SHEETS && layout == pdf::BookletLayout::SMALL) {
        return QStringLiteral("Erzeugt fertige ") + name_of(sheet) +
               QStringLiteral("-Hochformatseiten mit je zwei Bögen für ein ") + page_name_of(sheet, layout) +
               QStringLiteral("-Heft. Im Druckdialog beidseitig und lange Seite spiegeln.");
    }
    if (mode == pdf::OutputMode::SHEETS && layout == pdf::BookletLayout::ZINE) {
        // arg() applies to this literal alone, as the call binds tighter than the plus signs: %1
        // becomes ZINE_PAGES and %2 the page name.
        return QStringLiteral("Erzeugt eine fertige ") + name_of(sheet) +
               QStringLiteral("-Querformatseite mit %1 %2-Seiten. Einseitig drucken.")
                   .arg(pdf::ZINE_PAGES)
                   .arg(page_name_of(sheet, layout));
    }
    if (mode == pdf::OutputMode::ORDER) {
        return QStringLiteral("Sortiert einzelne Seiten für den Druckdialog. Dort zwei Seiten pro Blatt auf ") +
               name_of(sheet) + QStringLiteral(" quer wählen.");
    }
    // Reached in mode SHEETS by BOOKLET and CUT_STACK, which share landscape pages and the short
    // edge.
    return QStringLiteral("Erzeugt fertige ") + name_of(sheet) +
           QStringLiteral("-Querformatseiten. Im Druckdialog nur noch beidseitig und kurze Seite spiegeln.");
}

QString binding_hint_text(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    if (layout == pdf::BookletLayout::CUT_STACK) {
        return QStringLiteral("Einzelblätter werden nicht in Bindelagen aufgeteilt: der ganze Stapel wird geklebt "
                              "oder gebunden.");
    }
    if (layout == pdf::BookletLayout::ZINE) {
        return QStringLiteral("Ein Zine ist ein einziges Blatt und wird nicht in Bindelagen aufgeteilt.");
    }
    // An example figure for the sentence, not a setting. A folded A4 booklet carries 4 pages per
    // sheet, so the text reads 5 sheets and 5 * 4 = 20 A5 pages.
    const int sheets = 5;
    return QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; %1 Blätter ergeben %2 %3-Seiten.")
        .arg(sheets)
        .arg(sheets * pdf::pages_per_sheet(layout))
        .arg(page_name_of(sheet, layout));
}

QString sheet_choice_text(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    // Both names go in through one arg() call, so a percent sign in the first could not be taken
    // for a place marker.
    return QStringLiteral("%1 (Heft in %2)").arg(name_of(sheet), page_name_of(sheet, layout));
}

QString print_guide_text(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    if (layout != pdf::BookletLayout::BOOKLET) {
        // Only layout and sheet are set, as in print_hint_text, so both functions get the same
        // finishing text for a layout.
        const pdf::BookletOptions options{.layout = layout, .sheet = sheet};
        return QString::fromStdString(pdf::printing_line(options) + " " + pdf::finishing_text(options, false));
    }
    return name_of(sheet) +
           QStringLiteral(" quer, beidseitig, an der kurzen Seite spiegeln. Danach mittig falten; "
                          "Bindelagen einzeln verarbeiten.");
}

QString print_hint_text(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    if (layout != pdf::BookletLayout::BOOKLET) {
        const pdf::BookletOptions options{.layout = layout, .sheet = sheet};
        // SMALL is the one portrait case and, below, the one flipped at the long edge, in line
        // with mode_hint_text. The number of entries differs by layout: six for SMALL, five for
        // CUT_STACK, four for ZINE.
        QStringList lines{QStringLiteral("Papier: ") + name_of(sheet),
                          layout == pdf::BookletLayout::SMALL ? QStringLiteral("Ausrichtung: Hochformat")
                                                              : QStringLiteral("Ausrichtung: Querformat")};
        // A zine is printed on one side, so it gets no line about the flip edge.
        if (layout == pdf::BookletLayout::ZINE) {
            lines << QStringLiteral("Beidseitig: Aus");
        } else {
            lines << QStringLiteral("Beidseitig: Ein")
                  << (layout == pdf::BookletLayout::SMALL ? QStringLiteral("Spiegelung: lange Seite")
                                                          : QStringLiteral("Spiegelung: kurze Seite"));
        }
        lines << QString::fromStdString(pdf::finishing_text(options, false));
        // Cut stacks and zines are not split into signatures, as binding_hint_text says, so they
        // get no such line.
        if (layout == pdf::BookletLayout::SMALL) {
            lines << QStringLiteral("Bei Bindelagen jede Lage einzeln drucken, schneiden, falten und zusammenlegen.");
        }
        return lines.join(QLatin1Char('\n'));
    }
    // join() puts line feeds between the entries only; the text ends without one.
    return QStringList{
        QStringLiteral("Papier: ") + name_of(sheet),
        QStringLiteral("Ausrichtung: Querformat"),
        QStringLiteral("Beidseitig: Ein"),
        QStringLiteral("Spiegelung: kurze Seite"),
        QStringLiteral("Danach die Blätter mittig falten."),
        QStringLiteral("Bei Bindelagen jede Lage einzeln drucken, falten und zusammenlegen."),
    }.join(QLatin1Char('\n'));
}

}  // namespace bindorel::gui
