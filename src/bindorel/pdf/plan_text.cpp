#include "bindorel/pdf/plan_text.hpp"

namespace bindorel::pdf {

std::string live_check_text(const BookletResult& plan)
{
    const std::string separator = " \u00b7 ";
    const std::string output_kind =
        plan.mode() == OutputMode::ORDER ? "Ausgabeseiten" : sheet_name(plan.options().sheet) + "-Seiten";
    const std::string blanks = plan.blanks_added() > 0 ? std::to_string(plan.blanks_added()) + " leere Seite(n)"
                                                       : std::string("keine leeren Seiten");

    std::string text = std::to_string(plan.input_pages()) + " Eingabeseite(n)" + separator;
    if (const auto& sheets_per_signature = plan.sheets_per_signature()) {
        text += std::to_string(plan.signature_count()) + " Bindelage(n)" + separator + "max. " +
                std::to_string(*sheets_per_signature) + " Blatt pro Lage" +
                (plan.options().balance_signatures ? ", ausgeglichen" : "") + separator +
                std::to_string(plan.sheets()) + " Blatt/Blätter gesamt";
    } else {
        text += std::to_string(plan.sheets()) + " Blatt/Blätter";
    }
    return text + separator + std::to_string(plan.output_pages()) + " " + output_kind + separator + blanks;
}

std::string result_summary_text(const BookletResult& result)
{
    const std::string output_kind =
        result.mode() == OutputMode::ORDER ? "Ausgabeseite(n)" : sheet_name(result.options().sheet) + "-Seite(n)";
    std::string text = std::to_string(result.input_pages()) + " Eingabeseite(n), ";
    if (result.sheets_per_signature()) {
        text += std::to_string(result.signature_count()) + " Bindelage(n), ";
    }
    return text + std::to_string(result.sheets()) + " Blatt/Blätter, " + std::to_string(result.output_pages()) +
           " " + output_kind + ".";
}

}  // namespace bindorel::pdf
