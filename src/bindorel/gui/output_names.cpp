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

RunCheck _check_run(const QString& input, const QString& output, pdf::OutputMode mode, bool signatures)
{
    const std::string output_text = utf8(output);
    const pdf::RunCheck check = pdf::check_run(path_from_text(input), output_text, mode, signatures);
    return RunCheck{check.refusal, from_utf8(check.output)};
}

}  // namespace bindorel::gui
