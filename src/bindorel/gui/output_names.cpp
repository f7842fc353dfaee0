/*
 * Carries the window's texts to the engine's rules for output names and run checks, and brings the
 * answers back as QString. The name functions wrap one pdf:: call each, with UTF-8 std::string in
 * between. The run check builds a pdf::JobRequest from the texts, lets pdf::check_run judge it and
 * returns either a refusal or the output text with the request to carry out. Nothing is kept
 * between calls.
 */
#include "bindorel/gui/output_names.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/pdf/output_names.hpp"

namespace bindorel::gui {
namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString from_utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

QString _output_suggestion(const QString& input_text, pdf::OutputMode mode, bool signatures, pdf::PathFlavor flavor)
{
    const std::optional<std::string> suggestion =
        pdf::suggested_output_path_beside(utf8(input_text), mode, signatures, flavor);
    return suggestion ? from_utf8(*suggestion) : QString();
}

bool _is_generated_output_name(const QString& value, pdf::PathFlavor flavor)
{
    return pdf::looks_generated_output(utf8(value.trimmed()), flavor);
}

QString _output_folder_to_remember(const QString& output, bool signatures, pdf::PathFlavor flavor)
{
    return from_utf8(pdf::output_folder_to_remember(utf8(output), signatures, flavor));
}

QString _fallback_output_start(const QString& folder, bool signatures, pdf::PathFlavor flavor)
{
    return from_utf8(pdf::fallback_output_start(utf8(folder), signatures, flavor));
}

RunCheck _check_run(const pdf::JobRequest& request)
{
    pdf::RunCheck check = pdf::check_run(request);
    if (check.refusal) {
        // A refused run leaves the output text empty, so a caller must look at refusal before
        // using it.
        return RunCheck{check.refusal, QString(), std::move(check.request)};
    }
    // Taken from the checked request, not the caller's, and before that request is moved away in
    // the next statement.
    const QString output = text_from_path(check.request.output);
    return RunCheck{std::nullopt, output, std::move(check.request)};
}

RunCheck _check_run(const QString& input, const QString& output, pdf::OutputMode mode, bool signatures)
{
    // The request built here carries 1 or no value, not the sheet count chosen in the window; a
    // caller that needs the real count uses the overload that takes a whole request.
    return _check_run(pdf::JobRequest{.input = path_from_text(input),
                                      .output = path_from_text(output),
                                      .mode = mode,
                                      .sheets_per_signature = signatures ? std::optional<int>(1) : std::nullopt});
}

RefusalBox _refusal_box(pdf::RunRefusal refusal, bool signatures)
{
    const QString sentence = from_utf8(pdf::refusal_sentence(refusal));
    // There is no default case, so a compiler can warn when a new refusal has no box. The empty
    // box at the end is reached only by a value outside the listed ones.
    switch (refusal) {
    case pdf::RunRefusal::INPUT_NOT_FOUND:
        return {QStringLiteral("Eingabe fehlt"), QStringLiteral("Bitte wähle eine vorhandene PDF-Datei aus.")};
    case pdf::RunRefusal::OUTPUT_MISSING:
        return {QStringLiteral("Ausgabe fehlt"),
                signatures ? QStringLiteral("Bitte wähle einen Ausgabeordner für die Bindelagen.")
                           : QStringLiteral("Bitte wähle einen Speicherort für die Ausgabe-PDF.")};
    case pdf::RunRefusal::OUTPUT_NOT_A_FOLDER:
        return {QStringLiteral("Ausgabe ungültig"), sentence};
    case pdf::RunRefusal::OUTPUT_WITHOUT_FILE_NAME:
        // "/", "C:" or "." name a place but no file that could receive ".pdf".
        return {QStringLiteral("Ausgabe ungültig"),
                QStringLiteral("Bitte gib für die Ausgabe-PDF einen Dateinamen an, nicht nur einen Ordner.")};
    case pdf::RunRefusal::OUTPUT_IS_INPUT:
        return {QStringLiteral("Fehler"), sentence};
    }
    return {};
}

}  // namespace bindorel::gui
