/*
 * Words plans, results and printing instructions in German from records whose figures are already
 * worked out. The live check and the summary are put together item by item from a BookletResult,
 * while the printing and finishing sentences are chosen by the layout in the BookletOptions.
 * printing_line builds on printing_sides_text, and number_ranges stands apart and works on plain
 * integers. No function here changes its input or keeps state.
 */
#include "bindorel/pdf/plan_text.hpp"

namespace bindorel::pdf {

std::string live_check_text(const BookletResult& plan)
{
    const std::string separator = " \u00b7 ";
    // The sheet's name fits where an output page is a side of a sheet; in mode ORDER the output
    // holds single pages, so a neutral word is used.
    const std::string output_kind =
        plan.mode() == OutputMode::ORDER ? "Ausgabeseiten" : sheet_name(plan.options().sheet) + "-Seiten";
    const std::string blanks = plan.blanks_added() > 0 ? std::to_string(plan.blanks_added()) + " leere Seite(n)"
                                                       : std::string("keine leeren Seiten");

    std::string text = std::to_string(plan.input_pages()) + " Eingabeseite(n)" + separator;
    // Asks whether a maximum was set, not how many signatures came out: a short document that
    // fills just one still gets "1 Bindelage(n)" and its maximum.
    if (const auto& sheets_per_signature = plan.sheets_per_signature()) {
        text += std::to_string(plan.signature_count()) + " Bindelage(n)" + separator + "max. " +
                std::to_string(*sheets_per_signature) + " Blatt pro Lage" +
                (plan.options().balance_signatures ? ", ausgeglichen" : "") + separator +
                std::to_string(plan.sheets()) + " Blatt/Blätter gesamt";
    } else {
        text += std::to_string(plan.sheets()) + " Blatt/Blätter";
    }
    text += separator + std::to_string(plan.output_pages()) + " " + output_kind + separator + blanks;
    // The separator is added together with the name, so a layout with an empty short name leaves
    // no separator dangling at the end.
    if (const std::string layout = booklet_layout_short_name(plan.options().layout); !layout.empty()) {
        text += separator + layout;
    }
    return text;
}

std::string printing_sides_text(const BookletOptions& options)
{
    // Without a default label, compilers that check enum switches can point out a layout added
    // later. The layouts that break share the sentence after the switch.
    switch (options.layout) {
    case BookletLayout::SMALL:
        return "beidseitig drucken, an der langen Seite spiegeln.";
    case BookletLayout::ZINE:
        return "einseitig drucken.";
    case BookletLayout::BOOKLET:
    case BookletLayout::CUT_STACK:
        break;
    }
    return "beidseitig drucken, an der kurzen Seite spiegeln.";
}

std::string printing_line(const BookletOptions& options, const std::optional<std::string>& print_hint)
{
    const char* orientation = options.layout == BookletLayout::SMALL ? " hoch, " : " quer, ";
    // The hint replaces the sides alone; sheet name and orientation stay in front of it.
    return sheet_name(options.sheet) + orientation + print_hint.value_or(printing_sides_text(options));
}

std::string finishing_text(const BookletOptions& options, bool signatures)
{
    // The flag changes the wording for the small and the folded booklet. The cut stack and the
    // zine have one text each, and _build_signature_infos refuses a sheet count per signature for
    // both.
    switch (options.layout) {
    case BookletLayout::SMALL:
        return signatures ? "Jede Bindelage einzeln quer in der Mitte durchschneiden, die oberen Hälften auf die "
                            "unteren legen und mittig falten; die Lagen sortieren und danach zum Buchblock "
                            "zusammenlegen."
                          : "Danach den Stapel quer in der Mitte durchschneiden, die oberen Hälften auf die "
                            "unteren legen und mittig falten.";
    case BookletLayout::CUT_STACK:
        return "Danach den Stapel längs in der Mitte durchschneiden und den rechten Stapel unter den linken "
               "legen: die Blätter liegen in Lesereihenfolge.";
    case BookletLayout::ZINE:
        return "Danach zwischen den beiden mittleren Spalten die Mittellinie entlang einschneiden, das Blatt "
               "längs falten, die Enden zusammenschieben und zum Heft falten.";
    case BookletLayout::BOOKLET:
        break;
    }
    return signatures ? SIGNATURE_FOLDING_STEP : "Danach die Blätter mittig falten.";
}

std::string result_summary_text(const BookletResult& result)
{
    const std::string output_kind =
        result.mode() == OutputMode::ORDER ? "Ausgabeseite(n)" : sheet_name(result.options().sheet) + "-Seite(n)";
    std::string text = std::to_string(result.input_pages()) + " Eingabeseite(n), ";
    if (result.sheets_per_signature()) {
        text += std::to_string(result.signature_count()) + " Bindelage(n), ";
    }
    text += std::to_string(result.sheets()) + " Blatt/Blätter, " + std::to_string(result.output_pages()) + " " +
            output_kind;
    if (const std::string layout = booklet_layout_short_name(result.options().layout); !layout.empty()) {
        text += ", " + layout;
    }
    // The full stop comes last because the layout before it is optional.
    return text + ".";
}

std::string number_ranges(const std::vector<int>& numbers, std::string_view dash)
{
    std::string text;
    // Each round takes one run, from i to last, and goes on behind it. A repeated or falling
    // number ends a run: 1, 2, 5, 5, 3 gives "1-2, 5, 5, 3". An empty list gives an empty text.
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t last = i;
        // The bounds test has to come first, as the comparison reads the element after last.
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) {
            ++last;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(numbers[i]);
        if (last > i) {
            text += dash;
            text += std::to_string(numbers[last]);
        }
        i = last + 1;
    }
    return text;
}

}  // namespace bindorel::pdf
