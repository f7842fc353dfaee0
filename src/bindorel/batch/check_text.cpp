/*
 * Puts a booklet result into one line of German text, its parts joined by middle dots, with
 * wording that depends on the output mode, the blanks and whether sheets per signature were set.
 */
#include "bindorel/batch/check_text.hpp"

namespace bindorel::batch {

std::string check_text(const pdf::BookletResult& result)
{
    const std::string separator = " \u00b7 ";
    const std::string output_kind = result.mode() == pdf::OutputMode::ORDER ? "Ausgabeseiten" : "A4-Seiten";
    // Zero blanks are put in words, so the line never ends in "0 leere Seite(n)".
    const std::string blanks = result.blanks_added() > 0
                                   ? std::to_string(result.blanks_added()) + " leere Seite(n)"
                                   : std::string("keine leeren Seiten");

    std::string text = std::to_string(result.input_pages()) + " Eingabeseite(n)" + separator;
    // Presence of the value picks the form, not the number of signatures. Only this form says
    // "gesamt", because it also names a per-signature maximum.
    if (const auto& sheets_per_signature = result.sheets_per_signature()) {
        text += std::to_string(result.signature_count()) + " Bindelage(n)" + separator + "max. " +
                std::to_string(*sheets_per_signature) + " Blatt pro Lage" + separator +
                std::to_string(result.sheets()) + " Blatt/Blätter gesamt";
    } else {
        text += std::to_string(result.sheets()) + " Blatt/Blätter";
    }
    text += separator + std::to_string(result.output_pages()) + " " + output_kind + separator + blanks;
    return text;
}

}  // namespace bindorel::batch
