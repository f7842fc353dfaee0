/*
 * Converts output modes to text and back; parsing compares the two words exactly and quotes a
 * rejected text in the message of the exception it throws.
 */
#include "bindorel/pdf/output_mode.hpp"

#include "bindorel/pdf/errors.hpp"

namespace bindorel::pdf {

std::string to_text(OutputMode mode)
{
    return mode == OutputMode::ORDER ? "order" : "sheets";
}

OutputMode output_mode_from_text(std::string_view text)
{
    if (text == "sheets") {
        return OutputMode::SHEETS;
    }
    if (text == "order") {
        return OutputMode::ORDER;
    }
    throw InvalidValueError("Unbekannte Ausgabeart: \"" + std::string(text) +
                            "\" (erlaubt sind \"sheets\" und \"order\").");
}

}  // namespace bindorel::pdf
