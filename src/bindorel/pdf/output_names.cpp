/*
 * Derives output names from an input's name and recognises such names again. Almost everything is
 * text work on the path terms; only suggested_output_path_beside looks at the disk, to keep two
 * inputs that differ in suffix case from sharing one output. Building and parsing signature names
 * form a pair: signature_file_index accepts a name only if signature_file_name would produce it
 * for the same input.
 */
#include "bindorel/pdf/output_names.hpp"

#include "bindorel/pdf/internal/numbering.hpp"

#include "bindorel/pdf/internal/utf8_path.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace bindorel::pdf {
namespace {

// Used both to build and to parse signature names; after a change, files written under the former
// pattern are no longer recognised.
constexpr const char* SIGNATURE_INFIX = "-lage-";
constexpr const char* SIGNATURE_SUFFIX = ".pdf";

// Changes only A to Z, independent of the locale, so the bytes of non-ASCII UTF-8 characters stay
// intact.
std::string ascii_lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool ends_with(const std::string& text, std::string_view ending)
{
    // The size test must come first: it keeps the unsigned subtraction from wrapping around.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// What a suggested output adds to the input's name.
const char* output_ending(OutputMode mode, bool signatures)
{
    if (signatures) {
        return "-bindelagen";
    }
    return mode == OutputMode::ORDER ? "-seitenfolge.pdf" : "-druckbogen.pdf";
}

}  // namespace

std::optional<std::string> suggested_output_path(std::string_view input, OutputMode mode, bool signatures,
                                                 PathFlavor flavor)
{
    return replace_last_component(input, stem(input, flavor) + output_ending(mode, signatures), flavor);
}

std::optional<std::string> suggested_output_path_beside(std::string_view input, OutputMode mode, bool signatures,
                                                        PathFlavor flavor)
{
    const std::string own_suffix = suffix(input, flavor);
    // An input ending in exactly ".pdf" keeps the plain suggestion and the differently spelled one
    // gives way. If Heft.PDF and Heft.Pdf lie side by side, each finds the other and both keep
    // their suffix in the name.
    if (own_suffix == ".pdf" || ascii_lower(own_suffix) != ".pdf") {
        return suggested_output_path(input, mode, signatures, flavor);
    }
    // Every other spelling of ".pdf": seven names, each a look at the folder, none of them the input itself
    // (on a file system that ignores case they all name the input).
    const Path own = path_from_utf8(std::string(input));
    bool twin = false;
    // The three low bits of spelling choose which letters become capitals: 5 is binary 101, which
    // raises the first and third letter and gives ".PdF".
    for (unsigned spelling = 0; spelling < 8 && !twin; ++spelling) {
        std::string other = ".pdf";
        for (unsigned letter = 0; letter < 3; ++letter) {
            if ((spelling >> letter) & 1U) {
                other[letter + 1] = static_cast<char>(other[letter + 1] - 'a' + 'A');
            }
        }
        if (other == own_suffix) {
            continue;
        }
        const auto candidate = replace_suffix(input, other, flavor);
        std::error_code error;
        // The equivalence test tells a second file from the input seen under another spelling; an
        // error there counts as no twin.
        if (candidate && std::filesystem::is_regular_file(path_from_utf8(*candidate), error) &&
            !std::filesystem::equivalent(own, path_from_utf8(*candidate), error) && !error) {
            twin = true;
        }
    }
    if (!twin) {
        return suggested_output_path(input, mode, signatures, flavor);
    }
    // Uses the whole last component where the plain suggestion uses the stem, so the suffix stays
    // in the name.
    return replace_last_component(input, last_component(input, flavor) + output_ending(mode, signatures), flavor);
}

bool looks_generated_output(std::string_view value, PathFlavor flavor)
{
    const std::string lowered = ascii_lower(stem(value, flavor));
    constexpr std::array<std::string_view, 3> endings = {"-druckbogen", "-seitenfolge", "-bindelagen"};
    return std::any_of(endings.begin(), endings.end(),
                       [&](std::string_view ending) { return ends_with(lowered, ending); });
}

std::optional<std::string> corrected_output_pdf(std::string_view output, PathFlavor flavor)
{
    // Without a last component there is no name to put a suffix on, as with a root or an empty
    // text.
    if (last_component(output, flavor).empty()) {
        return std::nullopt;
    }
    if (ascii_lower(suffix(output, flavor)) == ".pdf") {
        return std::string(output);
    }
    return replace_suffix(output, ".pdf", flavor);
}

std::string output_folder_to_remember(std::string_view output, bool signatures, PathFlavor flavor)
{
    return signatures ? native_form(output, flavor) : parent(output, flavor);
}

std::string fallback_output_start(std::string_view folder, bool signatures, PathFlavor flavor)
{
    return join_path(folder, signatures ? "bindelagen" : "druckbogen.pdf", flavor);
}

std::string signature_file_name(std::string_view input, int index, PathFlavor flavor)
{
    return stem(input, flavor) + SIGNATURE_INFIX + two_digits(index) + SIGNATURE_SUFFIX;
}

std::optional<int> signature_file_index(std::string_view name, std::string_view input, PathFlavor flavor)
{
    const std::string prefix = stem(input, flavor) + SIGNATURE_INFIX;
    const std::string_view suffix = SIGNATURE_SUFFIX;
    // A length equal to prefix plus suffix would leave no digits, hence "<=". The test also keeps
    // the substr positions below within the name.
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits give at most 999999999, which fits a 32-bit int, so stoi cannot overflow.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int index = std::stoi(std::string(digits));
    // Formatting the number again rejects other spellings: "7" and "007" both read as 7 but are
    // written "07".
    if (digits != two_digits(index)) {
        return std::nullopt;
    }
    return index;
}

}  // namespace bindorel::pdf
