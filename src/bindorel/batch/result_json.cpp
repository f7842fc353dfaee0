/*
 * Writes batch outcomes as JSON by appending to strings, without a JSON library. Objects grow
 * through add_member and lists through json_array; both paste in values that are already JSON
 * text, so plain text has to pass through json_string first. json_string in turn relies on
 * utf8_sequence_length to tell valid characters from stray bytes. The member lists for printing
 * and duplex halves are built separately and reach the result object through the extra parameter
 * of result_to_json.
 */
#include "bindorel/batch/result_json.hpp"

#include <cstdio>

namespace bindorel::batch {
namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The usual range of a continuation byte. Some lead bytes narrow it for the second byte only,
    // which is where overlong forms, surrogates and too large code points show.
    unsigned int min_second = 0x80;
    unsigned int max_second = 0xbf;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        // Leads 0xc0 and 0xc1 are left out because they could only encode characters below 0x80,
        // which have a one-byte form.
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) {
            min_second = 0xa0;  // no overlong forms
        } else if (lead == 0xed) {
            max_second = 0x9f;  // no surrogates
        }
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) {
            min_second = 0x90;
        } else if (lead == 0xf4) {
            max_second = 0x8f;  // nothing above U+10FFFF
        }
    } else {
        // A continuation byte without a lead (0x80 to 0xbf) ends up here too, as do 0xc0, 0xc1 and
        // everything from 0xf5 up.
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the text would otherwise
    // be read past its last byte.
    if (i + length > text.size()) {
        return 0;
    }
    if (byte(i + 1) < min_second || byte(i + 1) > max_second) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            return 0;
        }
    }
    return length;
}

std::string json_path(const std::optional<pdf::Path>& path)
{
    return path ? json_string(path->string()) : std::string("null");
}

// first belongs to the object being built: it starts as true, and the first call clears it so that
// later calls put a comma in front. The key is quoted and escaped here, but value goes in as it
// is.
void add_member(std::string& json, bool& first, std::string_view key, const std::string& value)
{
    if (!first) {
        json += ',';
    }
    first = false;
    json += json_string(key);
    json += ':';
    json += value;
}

std::string json_array(const std::vector<std::string>& items)
{
    std::string json = "[";
    for (const std::string& item : items) {
        // Anything beyond the opening bracket means an item is already there. This holds because
        // items are JSON text and so never empty; no items give "[]".
        if (json.size() > 1) {
            json += ',';
        }
        json += item;
    }
    json += ']';
    return json;
}

std::string signature_json(const pdf::SignatureInfo& signature)
{
    std::string json = "{";
    bool first = true;
    add_member(json, first, "index", std::to_string(signature.index()));
    add_member(json, first, "first_page", std::to_string(signature.first_page()));
    add_member(json, first, "last_page", std::to_string(signature.last_page()));
    add_member(json, first, "input_pages", std::to_string(signature.input_pages()));
    add_member(json, first, "padded_pages", std::to_string(signature.padded_pages()));
    add_member(json, first, "blanks_added", std::to_string(signature.blanks_added()));
    add_member(json, first, "sheets", std::to_string(signature.sheets()));
    add_member(json, first, "output_pages", std::to_string(signature.output_pages()));
    add_member(json, first, "output_path", json_path(signature.output_path()));
    json += '}';
    return json;
}

// Written only for options other than the defaults, so that a plain booklet's JSON stays as it was.
std::string options_json(const pdf::BookletOptions& options)
{
    const int thickness = options.paper_thickness_hundredths;
    std::string json = "{";
    bool first = true;
    if (options.layout != pdf::BookletLayout::BOOKLET) {
        add_member(json, first, "layout", json_string(pdf::to_text(options.layout)));
    }
    add_member(json, first, "sheet", json_string(pdf::to_text(options.sheet)));
    add_member(json, first, "rotate_landscape", options.turn_landscape ? "true" : "false");
    // Hundredths of a millimetre are written digit by digit, which keeps two decimals without
    // floating-point rounding: 7 gives 0.07 and 125 gives 1.25. It needs a thickness that is not
    // negative, since -5 would come out as 0.0-5.
    add_member(json, first, "creep_mm",
               std::to_string(thickness / 100) + "." + std::to_string(thickness % 100 / 10) +
                   std::to_string(thickness % 10));
    add_member(json, first, "rtl", options.right_to_left ? "true" : "false");
    add_member(json, first, "gutter_mm", std::to_string(options.gutter_mm));
    add_member(json, first, "margin_mm", std::to_string(options.margin_mm));
    add_member(json, first, "scale", json_string(pdf::to_text(options.scale)));
    add_member(json, first, "trim_white", options.trim_white ? "true" : "false");
    add_member(json, first, "fold_marks", options.fold_marks ? "true" : "false");
    // A later member, named only when set: the objects of earlier option sets stay as they were.
    if (options.collation_marks) {
        add_member(json, first, "collation_marks", "true");
    }
    add_member(json, first, "balance_signatures", options.balance_signatures ? "true" : "false");
    json += '}';
    return json;
}

}  // namespace

// Walks the text one UTF-8 sequence at a time. Valid characters beyond ASCII are copied unescaped;
// quotes, backslashes and control characters are escaped.
std::string json_string(std::string_view text)
{
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = utf8_sequence_length(text, i);
        // Skips just one byte, so reading resumes at the next possible lead. A euro sign cut to
        // its first two bytes, e2 82, therefore becomes two replacement characters, while valid
        // text after it survives.
        if (length == 0) {
            json += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            json.append(text.substr(i, length));
        } else if (c == '"') {
            json += "\\\"";
        } else if (c == '\\') {
            json += "\\\\";
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c == '\t') {
            // Only ASCII gets this far, as longer sequences were handled above. JSON requires
            // escapes below 0x20; 0x7f is escaped as well, though JSON would allow it raw.
            json += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned int>(static_cast<unsigned char>(c)));
            json += escaped;
        } else {
            json += c;
        }
        i += length;
    }
    json += '"';
    return json;
}

std::string refusal_to_json(std::string_view input, std::string_view message)
{
    std::string json = "{";
    bool first = true;
    add_member(json, first, "input", json_string(input));
    add_member(json, first, "error", json_string(message));
    json += '}';
    return json;
}

std::string skip_to_json(std::string_view input, std::string_view note)
{
    std::string json = "{";
    bool first = true;
    add_member(json, first, "input", json_string(input));
    add_member(json, first, "skipped", json_string(note));
    json += '}';
    return json;
}

std::string result_to_json(std::string_view input, const pdf::BookletResult& result,
                           const std::vector<std::pair<std::string, std::string>>& extra)
{
    // Signatures and paths are turned into JSON text first, because json_array only joins finished
    // items.
    std::vector<std::string> signatures;
    for (const pdf::SignatureInfo& signature : result.signatures()) {
        signatures.push_back(signature_json(signature));
    }
    std::vector<std::string> output_paths;
    for (const pdf::Path& path : result.output_paths()) {
        output_paths.push_back(json_string(path.string()));
    }

    const auto& sheets_per_signature = result.sheets_per_signature();
    std::string json = "{";
    bool first = true;
    add_member(json, first, "input", json_string(input));
    add_member(json, first, "input_pages", std::to_string(result.input_pages()));
    add_member(json, first, "padded_pages", std::to_string(result.padded_pages()));
    add_member(json, first, "blanks_added", std::to_string(result.blanks_added()));
    add_member(json, first, "sheets", std::to_string(result.sheets()));
    add_member(json, first, "output_pages", std::to_string(result.output_pages()));
    add_member(json, first, "mode", json_string(pdf::to_text(result.mode())));
    add_member(json, first, "signature_count", std::to_string(result.signature_count()));
    add_member(json, first, "sheets_per_signature",
               sheets_per_signature ? std::to_string(*sheets_per_signature) : std::string("null"));
    add_member(json, first, "signatures", json_array(signatures));
    add_member(json, first, "output_paths", json_array(output_paths));
    add_member(json, first, "print_plan_path", json_path(result.print_plan_path()));
    // One option that differs from a default-constructed BookletOptions is enough to write the
    // object, which then also lists most options still at their defaults.
    if (result.options() != pdf::BookletOptions{}) {
        add_member(json, first, "options", options_json(result.options()));
    }
    // Values are pasted in unescaped and names are not compared with those above, so a caller must
    // pass valid JSON text and a name not yet used, or the object would hold the same key twice.
    for (const auto& [name, value] : extra) {
        add_member(json, first, name, value);
    }
    json += '}';
    return json;
}

// The ids become JSON numbers, the file paths strings. Both returned values are finished JSON
// text, as the extra parameter of result_to_json expects.
std::vector<std::pair<std::string, std::string>> print_members(std::string_view printer,
                                                               const std::vector<SubmittedJob>& jobs)
{
    std::vector<std::string> items;
    for (const SubmittedJob& job : jobs) {
        std::string item = "{";
        bool first = true;
        add_member(item, first, "id", std::to_string(job.id));
        add_member(item, first, "file", json_string(job.file.string()));
        items.push_back(item + '}');
    }
    return {{"printer", json_string(printer)}, {"print_jobs", json_array(items)}};
}

// Returned as a list of one member to fit the same extra parameter. Without any halves the member
// is still there, as an empty array.
std::vector<std::pair<std::string, std::string>> duplex_halves_members(const std::vector<print::DuplexHalves>& halves)
{
    std::vector<std::string> items;
    for (const print::DuplexHalves& pair : halves) {
        std::string item = "{";
        bool first = true;
        add_member(item, first, "fronts", json_string(pair.fronts.string()));
        add_member(item, first, "backs", json_string(pair.backs.string()));
        items.push_back(item + '}');
    }
    return {{"duplex_halves", json_array(items)}};
}

}  // namespace bindorel::batch
