/*
 * Turns the command line into a ParsedArguments or throws a UsageError whose German message goes
 * to the user. parse_arguments runs in two stages: a loop reads the options and inputs one by one
 * and converts most values on the spot, then a series of checks judges the combination. Rules
 * between two options belong in the second stage, because there the order on the command line no
 * longer matters. The small parse functions each convert one value and refuse anything but an
 * exact match. The text functions at the end build help, version and error output as strings and
 * print nothing themselves.
 */
#include "bindorel/batch/arguments.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace bindorel::batch {
namespace {

// Starts the version line and the error text. The synopsis and the help spell the name out
// themselves, so a new name has to be changed there too.
constexpr std::string_view PROGRAM = "bindorel-cli";
// Shown at the top of the help and again under each usage error. The literals are joined into a
// single line, so each piece but the last ends in a space to keep its neighbours apart.
constexpr std::string_view SYNOPSIS =
    "Aufruf: bindorel-cli [--order] [--signatures BLÄTTER] [-o AUSGABE] [--check] [--json] [--quiet] "
    "[--layout booklet|small|cut-stack|zine] [--sheet FORMAT] [--rotate-landscape] [--creep MM] [--rtl] [--gutter MM] [--margin MM] "
    "[--scale fit|actual|fill] [--trim-white] [--fold-marks] [--collation-marks] [--balance-signatures] "
    "[--print [--printer NAME] [--copies N] [--guide] [--fit-printable] | --split-duplex [--stack face-down|face-up] [--feed face-down|face-up]] "
    "[--sheets BÖGEN] [--back-offset X,Y] EINGABE.pdf...";

// Reads the most sheets one signature may have. The whole text has to be the number: "12" gives
// 12, while "12a", " 12", "" and "+12" are refused.
int parse_sheets(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it can't use and reports no error for it: for "12a"
    // last points at the "a". Only the comparison with end shows that something was left over.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus; a sign is as wrong here as any other character.
    const bool digits_only = !text.empty() && text.front() != '-' && text.front() != '+';
    // A number too large for int arrives as an error code and leaves value at 0, so it is refused
    // here like any other bad text. The empty test has to stand before front(), which must not be
    // called on an empty view.
    if (!digits_only || error != std::errc() || last != end || value < MIN_SHEETS_PER_SIGNATURE ||
        value > MAX_SHEETS_PER_SIGNATURE) {
        throw UsageError("--signatures erwartet eine ganze Zahl von " + std::to_string(MIN_SHEETS_PER_SIGNATURE) +
                         " bis " + std::to_string(MAX_SHEETS_PER_SIGNATURE) + ", nicht „" + std::string(text) +
                         "“.");
    }
    return value;
}

// Works like parse_sheets, with the limits for copies. Both limits themselves are accepted, and
// the message is built from the same constants as the test, so the two can't drift apart.
int parse_copies(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    const bool digits_only = !text.empty() && text.front() != '-' && text.front() != '+';
    if (!digits_only || error != std::errc() || last != end || value < MIN_COPIES || value > MAX_COPIES) {
        throw UsageError("--copies erwartet eine ganze Zahl von " + std::to_string(MIN_COPIES) + " bis " +
                         std::to_string(MAX_COPIES) + ", nicht „" + std::string(text) + "“.");
    }
    return value;
}

// The engine knows the names of the formats and answers with an empty optional for others; this
// turns that answer into a usage error. The list in the message is written by hand and has to
// follow the engine's names.
pdf::SheetSize parse_sheet(std::string_view text)
{
    if (const std::optional<pdf::SheetSize> size = pdf::sheet_size_from_text(text)) {
        return *size;
    }
    throw UsageError("--sheet erwartet a4, a3, letter oder legal, nicht „" + std::string(text) + "“.");
}

// A paper thickness in millimetres, "0.1" or "0,1", as hundredths: 0 to 1 with at most two decimals.
int parse_creep(std::string_view text)
{
    // Builds the error but leaves the throwing to the caller, so that both places below share one
    // message and still show plainly that the function ends there.
    const auto refuse = [&text] {
        return UsageError("--creep erwartet eine Papierstärke von 0 bis 1 mm in Schritten von 0,01 mm, nicht „" +
                          std::string(text) + "“.");
    };
    // Point and comma count alike. Only the first one splits the text; a second one lands in the
    // fraction and fails the digit test or the length test there.
    const std::size_t separator = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, separator);
    // Without a separator the position is npos, and npos + 1 wraps round to 0: substr would then
    // return the whole text as the fraction, and "1" would be read as 1 and 1 hundredths. Hence
    // the separate case.
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    // True for an empty part as well, since no wrong character is found in it. That is why the
    // condition below asks about empty parts on its own.
    const auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Refuses ".5" for its empty whole part and "1." for its empty fraction, but takes "1" with no
    // separator. At most three digits before the separator keep the arithmetic small: 999 becomes
    // 99900, far within int, and stoi can't overflow.
    if (whole.empty() || whole.size() > 3 || !digits(whole) || fraction.size() > 2 || !digits(fraction) ||
        (separator != std::string_view::npos && fraction.empty())) {
        throw refuse();
    }
    int hundredths = std::stoi(std::string(whole)) * 100;
    if (!fraction.empty()) {
        // A single decimal stands for tenths and so counts ten times: "0,5" gives 0 + 5 * 10 = 50,
        // "0,05" gives 0 + 5 * 1 = 5, and "0,50" gives 50 again.
        hundredths += std::stoi(std::string(fraction)) * (fraction.size() == 1 ? 10 : 1);
    }
    // The limit is tested on the sum, not on the parts: "1" and "1,00" both give 100, but "1,01"
    // gives 101, though neither of its parts is out of range alone.
    if (hundredths > pdf::MAX_PAPER_THICKNESS_HUNDREDTHS) {
        throw refuse();
    }
    return hundredths;
}

// A gutter or margin: whole millimetres from 0 to 20.
int parse_millimetres(std::string_view option, std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    const bool digits_only = !text.empty() && text.front() != '-' && text.front() != '+';
    if (!digits_only || error != std::errc() || last != end || value > pdf::MAX_CELL_SPACE_MM) {
        throw UsageError(std::string(option) + " erwartet ganze Millimeter von 0 bis " +
                         std::to_string(pdf::MAX_CELL_SPACE_MM) + ", nicht „" + std::string(text) + "“.");
    }
    return value;
}

// Same pattern as parse_sheet. Only the word is judged here; parse_arguments looks later at how
// the layout goes with the guide, the back offset and the fitting to the printable area.
pdf::BookletLayout parse_layout(std::string_view text)
{
    if (const std::optional<pdf::BookletLayout> layout = pdf::booklet_layout_from_text(text)) {
        return *layout;
    }
    throw UsageError("--layout erwartet booklet, small, cut-stack oder zine, nicht „" + std::string(text) + "“.");
}

// Same pattern as parse_sheet: an empty optional from the engine becomes a usage error that lists
// the words it takes.
pdf::PageScale parse_scale(std::string_view text)
{
    if (const std::optional<pdf::PageScale> scale = pdf::page_scale_from_text(text)) {
        return *scale;
    }
    throw UsageError("--scale erwartet fit, actual oder fill, nicht „" + std::string(text) + "“.");
}

// Walks the arguments; an option's value is the rest of "--name=value", the rest of "-oVALUE" or the
// next argument, whatever it starts with.
class ArgumentReader {
public:
    // Keeps a reference, not a copy, so the vector has to outlive the reader and must not change
    // while it is in use.
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    bool done() const { return next_ >= args_.size(); }
    // Moves on by one and hands out a reference into the vector. It tests no bounds: callers ask
    // done() first, as both the main loop and value_for do.
    const std::string& take() { return args_[next_++]; }

    // Gets the value of an option that must have one. The main loop has already cut off an
    // attached value; if there is none, the next argument is used up here and the loop does not
    // see it as an option or input.
    std::string value_for(std::string_view option, std::optional<std::string> attached)
    {
        // An attached but empty value counts as given: "--printer=" yields "" and leaves the next
        // argument alone. Whether an empty value will do is for the caller to decide.
        if (attached) {
            return *attached;
        }
        if (done()) {
            throw UsageError("Option " + std::string(option) + " braucht einen Wert.");
        }
        return take();
    }

private:
    // A view of the caller's arguments; next_ is the index of the first one not yet taken and only
    // grows.
    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
};

// "-" as input reads stdin, which has no name to put an output beside; "-o -" writes one PDF to
// stdout, which nothing else may write to.
void check_standard_streams(const BatchOptions& options)
{
    // Looks at the collected inputs, so a "-" written after "--" means stdin too.
    const bool from_stdin = std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end();
    if (from_stdin && !options.output && !options.check) {
        throw UsageError("Die Eingabe - (Standardeingabe) braucht -o/--output.");
    }
    // An output that was not given is an empty optional, which is unequal to "-", so this also
    // returns when there is no -o. The tests below apply to stdout alone.
    if (options.output != "-") {
        return;
    }
    if (options.job.uses_signatures()) {
        throw UsageError("-o - schreibt eine einzige PDF auf die Standardausgabe; mit --signatures entstehen "
                         "mehrere Dateien.");
    }
    if (options.json) {
        throw UsageError("-o - schreibt die PDF auf die Standardausgabe; --json passt nicht dazu.");
    }
    if (options.print || options.split_duplex) {
        throw UsageError("-o - schreibt die PDF auf die Standardausgabe; --print und --split-duplex brauchen "
                         "eine Datei.");
    }
}

}  // namespace

// Reads all arguments in one pass, then checks how they fit together. The first problem found is
// thrown, so the order of the checks decides which message a command line with several mistakes
// gets. The arguments should come without the program's own name, since the first element is
// already read as an option or input.
ParsedArguments parse_arguments(const std::vector<std::string>& args)
{
    ParsedArguments parsed;
    // Refers into parsed, so what the loop stores is in the result at once, including on the early
    // returns.
    BatchOptions& options = parsed.options;
    ArgumentReader reader(args);
    bool options_ended = false;
    // These flags remember that an option was given, which its value can't show: "--stack
    // face-down" names the default and still has to be refused without --split-duplex, and refused
    // when repeated.
    bool printer_given = false;
    bool copies_given = false;
    bool stack_given = false;
    bool feed_given = false;
    bool sheet_given = false;
    // Only noted in the loop and acted on after it, so that unsuitable options are found even when
    // they come later.
    bool alignment_sheet = false;
    // Every option given, by name, in order.
    std::vector<std::string> given;
    bool guide_given = false;
    // Kept as text until the end, because how it is read depends on whether --signatures is in
    // use, and that option may come after --sheets.
    std::optional<std::string> sheets_text;
    bool layout_given = false;
    // The options that only druckfertige Bögen can carry out, in the order given.
    std::vector<std::string> sheets_only;
    // Notes an option in sheets_only and refuses it the second time. The list thus does two jobs:
    // it catches repeats and lets the last check name an option that can't go with --order. Even a
    // plain switch such as --trim-white may come only once, whereas --json or --check may be
    // repeated without effect.
    const auto once = [&sheets_only](const std::string& name) {
        if (std::find(sheets_only.begin(), sheets_only.end(), name) != sheets_only.end()) {
            throw UsageError("Option " + name + " ist mehrfach angegeben.");
        }
        sheets_only.push_back(name);
    };

    while (!reader.done()) {
        const std::string& arg = reader.take();
        // An input is anything after "--", a lone "-", an empty argument, or one that doesn't
        // begin with a dash. The test for an empty argument has to come before front().
        if (options_ended || arg == "-" || arg.empty() || arg.front() != '-') {
            options.inputs.push_back(arg);
            continue;
        }
        // Is itself dropped; from here on a name such as "-a.pdf" is taken as an input. A "--"
        // that value_for has taken as an option's value doesn't get here and ends nothing.
        if (arg == "--") {
            options_ended = true;
            continue;
        }

        std::string name = arg;
        std::optional<std::string> attached;
        if (arg.starts_with("--")) {
            // Splits at the first equals sign only, so "--output=a=b.pdf" gives the name
            // "--output" and the value "a=b.pdf".
            if (const auto equals = arg.find('='); equals != std::string::npos) {
                name = arg.substr(0, equals);
                attached = arg.substr(equals + 1);
            }
        } else if (arg.size() > 2) {
            // A short option is the dash and one letter; all the rest is its value. So "-oout.pdf"
            // gives "out.pdf" and "-o=x" gives "=x", while short switches can't be bundled: "-qh"
            // is -q with the value "h" and is refused.
            name = arg.substr(0, 2);
            attached = arg.substr(2);
        }

        // Stored without its value, so "--sheet=a3" and "--sheet a3" look the same to the
        // alignment sheet's check, which is the only reader of this list.
        given.push_back(name);
        // Each switch calls this first. Without it "--check=no" would quietly turn the check on.
        const auto refuse_attached = [&] {
            if (attached) {
                throw UsageError("Option " + name + " nimmt keinen Wert.");
            }
        };

        // Returns at once, so help is shown even without an input and whatever follows is not
        // looked at. A mistake before it has already been thrown.
        if (name == "--help" || name == "-h") {
            refuse_attached();
            parsed.action = Action::HELP;
            return parsed;
        }
        if (name == "--version") {
            refuse_attached();
            parsed.action = Action::VERSION;
            return parsed;
        }
        if (name == "--order") {
            refuse_attached();
            options.job.mode = pdf::OutputMode::ORDER;
        } else if (name == "--check") {
            refuse_attached();
            options.check = true;
        } else if (name == "--json") {
            refuse_attached();
            options.json = true;
        } else if (name == "--quiet" || name == "-q") {
            refuse_attached();
            options.quiet = true;
        } else if (name == "--print") {
            refuse_attached();
            options.print = true;
        } else if (name == "--printer") {
            // The value is read before the repeat is noticed, so a second --printer at the very
            // end is reported as lacking its value, not as given twice. The other options with a
            // value keep the same order.
            std::string value = reader.value_for(name, attached);
            if (printer_given) {
                throw UsageError("Option --printer ist mehrfach angegeben.");
            }
            if (value.empty()) {
                throw UsageError("Option --printer braucht einen Druckernamen.");
            }
            printer_given = true;
            options.printer = std::move(value);
        } else if (name == "--copies") {
            const std::string value = reader.value_for(name, attached);
            if (copies_given) {
                throw UsageError("Option --copies ist mehrfach angegeben.");
            }
            copies_given = true;
            options.copies = parse_copies(value);
        } else if (name == "--guide") {
            refuse_attached();
            guide_given = true;
            options.guide = true;
        } else if (name == "--sheets") {
            std::string value = reader.value_for(name, attached);
            if (sheets_text) {
                throw UsageError("Option --sheets ist mehrfach angegeben.");
            }
            sheets_text = std::move(value);
        } else if (name == "--split-duplex") {
            refuse_attached();
            options.split_duplex = true;
        } else if (name == "--stack") {
            const std::string value = reader.value_for(name, attached);
            if (stack_given) {
                throw UsageError("Option --stack ist mehrfach angegeben.");
            }
            stack_given = true;
            // The conversion reports a bad word by an exception, whose text is replaced by one
            // listing the allowed words. For --back-offset and --sheets the conversion's own text
            // is kept and only the option's name is put before it.
            try {
                options.stack = print::stack_face_from_text(value);
            } catch (const std::exception&) {
                throw UsageError("--stack erwartet face-down oder face-up, nicht „" + value + "“.");
            }
        } else if (name == "--feed") {
            const std::string value = reader.value_for(name, attached);
            if (feed_given) {
                throw UsageError("Option --feed ist mehrfach angegeben.");
            }
            feed_given = true;
            try {
                options.feed = print::feed_face_from_text(value);
            } catch (const std::exception&) {
                throw UsageError("--feed erwartet face-down oder face-up, nicht „" + value + "“.");
            }
        } else if (name == "--back-offset") {
            const std::string value = reader.value_for(name, attached);
            // Noted even when the offset is zero. With --order "0,0" is therefore still refused,
            // though it passes the checks below that ask whether the offset is zero.
            once(name);
            try {
                options.back_offset = print::back_offset_from_text(value);
            } catch (const std::exception& error) {
                throw UsageError(std::string("--back-offset: ") + error.what());
            }
        } else if (name == "--fit-printable") {
            refuse_attached();
            once(name);
            options.fit_printable = true;
        } else if (name == "--print-alignment-sheet") {
            refuse_attached();
            alignment_sheet = true;
        } else if (name == "--signatures") {
            const std::string value = reader.value_for(name, attached);
            // The optional in the job serves as the mark for a repeat, so no separate flag is
            // needed. It is filled only after parse_sheets has accepted the value.
            if (options.job.sheets_per_signature) {
                throw UsageError("Option --signatures ist mehrfach angegeben.");
            }
            options.job.sheets_per_signature = parse_sheets(value);
        } else if (name == "--balance-signatures") {
            refuse_attached();
            options.job.options.balance_signatures = true;
        } else if (name == "--layout") {
            // Which layouts go with --order and with --signatures is the engine's to say, per input.
            const std::string value = reader.value_for(name, attached);
            if (layout_given) {
                throw UsageError("Option --layout ist mehrfach angegeben.");
            }
            layout_given = true;
            options.job.options.layout = parse_layout(value);
        } else if (name == "--sheet") {
            const std::string value = reader.value_for(name, attached);
            if (sheet_given) {
                throw UsageError("Option --sheet ist mehrfach angegeben.");
            }
            sheet_given = true;
            options.job.options.sheet = parse_sheet(value);
        } else if (name == "--rotate-landscape") {
            refuse_attached();
            options.job.options.turn_landscape = true;
        } else if (name == "--creep") {
            const std::string value = reader.value_for(name, attached);
            // Stands before the conversion, so a repeated option is reported as such even if its
            // second value is wrong too.
            once(name);
            options.job.options.paper_thickness_hundredths = parse_creep(value);
        } else if (name == "--gutter") {
            const std::string value = reader.value_for(name, attached);
            once(name);
            options.job.options.gutter_mm = parse_millimetres(name, value);
        } else if (name == "--margin") {
            const std::string value = reader.value_for(name, attached);
            once(name);
            options.job.options.margin_mm = parse_millimetres(name, value);
        } else if (name == "--scale") {
            const std::string value = reader.value_for(name, attached);
            once(name);
            options.job.options.scale = parse_scale(value);
        } else if (name == "--trim-white") {
            refuse_attached();
            once(name);
            options.job.options.trim_white = true;
        } else if (name == "--fold-marks") {
            refuse_attached();
            once(name);
            options.job.options.fold_marks = true;
        } else if (name == "--collation-marks") {
            refuse_attached();
            once(name);
            options.job.options.collation_marks = true;
        } else if (name == "--rtl") {
            refuse_attached();
            options.job.options.right_to_left = true;
        } else if (name == "-o" || name == "--output") {
            std::string value = reader.value_for(name, attached);
            if (options.output) {
                throw UsageError("Option -o/--output ist mehrfach angegeben.");
            }
            // True for an empty text as well as for one made of blanks and tabs alone, so
            // "--output=" ends here instead of passing on an empty path.
            if (value.find_first_not_of(" \t") == std::string::npos) {
                throw UsageError("Option " + name + " braucht einen Pfad.");
            }
            options.output = std::move(value);
        } else {
            // Names the argument as typed, with any attached value, not just the part taken as the
            // option's name.
            throw UsageError("Unbekannte Option: " + arg);
        }
    }

    // Has to come before the checks for a normal run: this job has no input, and its --printer
    // comes without --print, both of which would be refused further down.
    if (alignment_sheet) {
        // The sheet is the whole job: it takes a printer and the booklet's paper, nothing else.
        for (const std::string& seen : given) {
            // The list names what is allowed, so a new option is refused here until it is added.
            // The option itself has to be in it, since it is in given too.
            if (seen != "--print-alignment-sheet" && seen != "--printer" && seen != "--sheet" && seen != "--quiet" &&
                seen != "-q") {
                throw UsageError("--print-alignment-sheet geht nur mit --printer und --sheet; " + seen +
                                 " passt nicht dazu.");
            }
        }
        if (!options.inputs.empty()) {
            throw UsageError("--print-alignment-sheet druckt nur das Ausrichtungsblatt und nimmt keine Eingabe-PDF.");
        }
        parsed.action = Action::ALIGNMENT_SHEET;
        return parsed;
    }
    // Also reached when "--" is the last argument and nothing follows it.
    if (options.inputs.empty()) {
        throw UsageError("Keine Eingabe-PDF angegeben.");
    }
    // One path can't take the results of several inputs. The count is of arguments as typed, so
    // the same file named twice counts as two.
    if (options.output && options.inputs.size() > 1) {
        throw UsageError("-o/--output geht nur mit einer einzigen Eingabe-PDF.");
    }
    if (options.output && options.check) {
        throw UsageError("--check schreibt nichts; -o/--output passt nicht dazu.");
    }
    if ((options.print || options.split_duplex) && options.check) {
        throw UsageError("--check schreibt nichts; --print und --split-duplex passen nicht dazu.");
    }
    // With --print the program sends both sides to the printer itself; --split-duplex writes
    // fronts and backs as separate files for printing by hand.
    if (options.print && options.split_duplex) {
        throw UsageError("--print und --split-duplex passen nicht zusammen: Vorder- und Rückseiten werden von "
                         "Hand gedruckt.");
    }
    // Asks the flags and not the values, so "--copies 1" without --print is refused too.
    if ((printer_given || copies_given) && !options.print) {
        throw UsageError("--printer und --copies gehen nur mit --print.");
    }
    if (guide_given && !options.print) {
        throw UsageError("--guide geht nur mit --print.");
    }
    if (sheets_text) {
        if (!options.print && !options.split_duplex) {
            throw UsageError("--sheets geht nur mit --print oder --split-duplex.");
        }
        // The form now; whether the sheets exist tells the written booklet.
        try {
            // By now all options are read and uses_signatures() has its final answer: "--sheets
            // 2:1 --signatures 4" is read the same as with the two options swapped.
            options.sheets = print::read_sheet_choice(*sheets_text, options.job.uses_signatures());
        } catch (const std::exception& error) {
            throw UsageError(std::string("--sheets: ") + error.what());
        }
    }
    if (stack_given && !options.split_duplex) {
        throw UsageError("--stack geht nur mit --split-duplex.");
    }
    // At this point -o together with --check or with several inputs has already been refused, so
    // the function needs to look at neither case for stdout.
    check_standard_streams(options);
    if (feed_given && !options.split_duplex) {
        throw UsageError("--feed geht nur mit --split-duplex.");
    }
    if (options.fit_printable && !options.print) {
        throw UsageError("--fit-printable geht nur mit --print: erst der Drucker nennt seinen Druckbereich.");
    }
    // Asks the value and not whether the option was given: an offset of 0,0 moves nothing and
    // passes without --print.
    if (!options.back_offset.is_zero() && !options.print && !options.split_duplex) {
        throw UsageError("--back-offset geht nur mit --print oder --split-duplex.");
    }
    const pdf::BookletLayout layout = options.job.options.layout;
    // A --guide that gets here comes with --print. Only the folded booklet has a guide, so any
    // other layout is refused, including small, which is also folded in the end.
    if (guide_given && layout != pdf::BookletLayout::BOOKLET) {
        throw UsageError("--guide zeigt, wie das gefaltete Heft gebunden wird; mit --layout " + pdf::to_text(layout) +
                         " gibt es keine Anleitung.");
    }
    // An offset of 0,0 is let through here too, while --fit-printable is refused as soon as it is
    // given.
    if (layout == pdf::BookletLayout::SMALL && (options.fit_printable || !options.back_offset.is_zero())) {
        throw UsageError("--back-offset und --fit-printable gelten nur für Bögen, die über die kurze Kante wenden; "
                         "das kleine Heft wendet über die lange.");
    }
    if (options.job.options.balance_signatures && !options.job.uses_signatures()) {
        throw UsageError("--balance-signatures geht nur mit --signatures.");
    }
    // Names the option given first: for "--gutter 5 --order --creep 0,1" the message is about
    // --gutter. An option that calls once in the loop is covered here without further code.
    if (!sheets_only.empty() && options.job.mode == pdf::OutputMode::ORDER) {
        throw UsageError(sheets_only.front() + " gilt nur für druckfertige Bögen; --order passt nicht dazu.");
    }
    return parsed;
}

// The program's whole manual, with the synopsis on top. Limits such as 1 to 25 sheets or 1 to 999
// copies are typed into the text, unlike in the error messages, so a changed constant has to be
// changed here by hand. The endings for fronts and backs do come from the constants in print.
std::string help_text()
{
    return std::string(SYNOPSIS) +
           "\n"
           "\n"
           "Bereitet PDFs für den Druck als gefaltete A5-Hefte vor: Seiten in Heftreihenfolge, mit leeren\n"
           "Seiten auf ein Vielfaches von vier ergänzt. Alles geschieht auf diesem Rechner.\n"
           "\n"
           "Optionen:\n"
           "  --order               nur die Seitenreihenfolge umsortieren, statt druckfertige A4-Bögen\n"
           "                        mit zwei Seiten nebeneinander zu erzeugen\n"
           "  --signatures BLÄTTER  in Bindelagen zu höchstens BLÄTTER Blatt (1 bis 25) aufteilen: eine PDF\n"
           "                        je Lage und der Druckplan druckplan.txt in einem Ausgabeordner\n"
           "  --balance-signatures  Lagen ausgleichen: die Blätter so gleichmäßig wie möglich auf die Lagen\n"
           "                        verteilen (13 Blatt zu höchstens 3: 3, 3, 3, 2, 2 statt 3, 3, 3, 3, 1);\n"
           "                        nur mit --signatures\n"
           "  -o, --output AUSGABE  Ausgabe-PDF, mit --signatures der Ausgabeordner; nur bei einer einzigen\n"
           "                        Eingabe. Ein vorhandener Ordner (oder ein Pfad mit / am Ende) nimmt\n"
           "                        ohne --signatures die PDF unter ihrem üblichen Namen auf.\n"
           "                        Ohne -o liegt die Ausgabe neben der Eingabe:\n"
           "                        NAME-druckbogen.pdf, mit --order NAME-seitenfolge.pdf,\n"
           "                        mit --signatures der Ordner NAME-bindelagen.\n"
           "                        Mit AUSGABE - geht die PDF auf die Standardausgabe.\n"
           "  --layout booklet|small|cut-stack|zine\n"
           "                        Heftform: booklet (Vorgabe) faltet die Bögen in der Mitte; small\n"
           "                        druckt zwei Bögen untereinander auf ein Blatt hoch (aus A4 ein\n"
           "                        A6-Heft), quer durchschneiden, die oberen Hälften auf die unteren\n"
           "                        legen, falten; cut-stack druckt Einzelblätter zum Kleben oder\n"
           "                        Binden, längs durchschneiden, den rechten Stapel unter den linken;\n"
           "                        zine legt bis zu 8 Seiten einseitig auf ein Blatt, einschneiden und\n"
           "                        falten. small und zine nicht mit --order, cut-stack und zine nicht\n"
           "                        mit --signatures, --creep oder --fold-marks\n"
           "  --sheet FORMAT        Bogenformat a4 (Vorgabe, A5-Heft), a3 (A4-Heft), letter (US-Letter,\n"
           "                        Halb-Letter-Heft) oder legal (US-Legal, Halb-Legal-Heft); die\n"
           "                        Heftseite ist mit --layout small ein Viertel des Bogens (aus A4 A6),\n"
           "                        mit zine ein Achtel (aus A4 A7)\n"
           "  --rotate-landscape    querformatige Seiten gegen den Uhrzeigersinn drehen, damit sie die\n"
           "                        Heftseite füllen\n"
           "  --creep MM            Papierstärke in mm (0 bis 1, in Schritten von 0,01): innere Blätter\n"
           "                        rücken zur Falz, damit der Rand nach dem Falten gleich bleibt; nicht\n"
           "                        mit --order\n"
           "  --rtl                 Bindung rechts: das Heft liest sich von rechts nach links\n"
           "  --gutter MM           Bundsteg: so viele mm (0 bis 20) neben der Falz frei lassen; nicht\n"
           "                        mit --order\n"
           "  --margin MM           Rand: so viele mm (0 bis 20) an den übrigen drei Kanten jeder Seite\n"
           "                        frei lassen; nicht mit --order\n"
           "  --scale fit|actual|fill\n"
           "                        Skalierung: einpassen (Vorgabe), Originalgröße (100 %, mittig; zu\n"
           "                        große Seiten werden abgeschnitten) oder füllen (der Überstand wird\n"
           "                        gleichmäßig abgeschnitten); nicht mit --order\n"
           "  --trim-white          weiße Ränder entfernen: die Seiten nach ihrem bedruckten Bereich\n"
           "                        einpassen, ein gemeinsamer Bereich für die ungeraden und einer für\n"
           "                        die geraden Seiten; nicht mit --order\n"
           "  --fold-marks          Falzmarken: zwei kurze Striche an der Falz auf der Vorderseite jedes\n"
           "                        Bogens; die Seiten halten oben und unten 5 mm frei; nicht mit --order\n"
           "  --collation-marks     Lagenmarken: ein kurzer schwarzer Balken auf dem Rücken jeder Lage, für\n"
           "                        jede weitere Lage ein Stück tiefer; zusammengetragen ergeben sie eine\n"
           "                        Treppe, eine fehlende oder vertauschte Lage fällt sofort auf. Die Seiten\n"
           "                        halten an der Falz 1,5 mm frei; nicht mit --order\n"
           "  --check               nur prüfen: Seiten, Blätter und leere Seiten anzeigen, nichts schreiben\n"
           "  --json                das Ergebnis als JSON auf die Standardausgabe, ein Objekt je Eingabe\n"
           "                        und Zeile; eine abgelehnte Eingabe mit ihrer Meldung unter \"error\"\n"
           "  --print               die Ausgabe danach beidseitig über die kurze Kante drucken (CUPS); das\n"
           "                        Programm endet, sobald der Druckdienst die Aufträge angenommen hat\n"
           "  --printer NAME        auf diesem Drucker statt auf dem Standarddrucker\n"
           "  --copies N            N Exemplare (1 bis 999), sortiert; mit --signatures Lage für Lage:\n"
           "                        alle Exemplare einer Lage, dann die der nächsten\n"
           "  --guide               zuerst eine Anleitung drucken: ein Blatt, das in Bildern zeigt, wie\n"
           "                        die Bögen gefaltet, ineinandergelegt, die Lagen zusammengetragen und\n"
           "                        geheftet oder genäht werden; einseitig, hochkant, auf dem Bogenformat\n"
           "                        des Hefts, als eigener Auftrag vor denen des Hefts; nur mit --print\n"
           "  --sheets BÖGEN        nur diese Bögen drucken (mit --print) oder aufteilen (mit den Hälften\n"
           "                        von --split-duplex), Vorder- und Rückseite, alle in einem Auftrag:\n"
           "                        etwa 3-4,7. Mit --signatures zählen die Bögen je Lage, die Lage steht\n"
           "                        vor einem Doppelpunkt: 2:1-2,4 sind die Bögen 1, 2 und 4 der Lage 2,\n"
           "                        2:1,3:2 Bogen 1 der Lage 2 und Bogen 2 der Lage 3. Mit --order ist\n"
           "                        ein Bogen vier Seiten der Datei, zwei je Seite des Blatts\n"
           "  --split-duplex        für Drucker ohne Beidseitendruck: je Heft oder Lage die Vorderseiten\n"
           "                        NAME" + print::FRONTS_NAME_ENDING + " und die Rückseiten NAME" +
           print::BACKS_NAME_ENDING + "\n"
           "                        daneben schreiben; das Protokoll und der Druckplan sagen, wie der\n"
           "                        Stapel nach den Vorderseiten zurück ins Papierfach kommt\n"
           "  --stack face-down|face-up\n"
           "                        wie die Blätter aus dem Drucker kommen: bedruckte Seite nach unten\n"
           "                        (Vorgabe) oder nach oben\n"
           "  --feed face-down|face-up\n"
           "                        welche Seite eines Blatts im Papierfach bedruckt wird: die unten\n"
           "                        liegende (Vorgabe, Papierkassetten) oder die oben liegende (viele\n"
           "                        hintere und manuelle Einzüge); beide Antworten zeigt das Testblatt\n"
           "                        des Druckdialogs\n"
           "  --fit-printable       mit --print: reicht der Inhalt in den Rand, den der Drucker nicht\n"
           "                        bedrucken kann, die Bögen in seinen Druckbereich einpassen (jeder Bogen\n"
           "                        um seine Mitte verkleinert, die Falz bleibt, wo sie ist)\n"
           "  --back-offset X,Y     den Versatz der Rückseiten ausgleichen, den das Ausrichtungsblatt zeigt:\n"
           "                        X nach rechts, Y nach oben, in mm von -10 bis 10 in Schritten von\n"
           "                        0.5, mit Dezimalpunkt (etwa 1.5,-0.5); die Rückseiten werden um das\n"
           "                        Gegenteil verschoben; mit --print oder --split-duplex, nicht mit\n"
           "                        der Option --order. Die geschriebene Ausgabe bleibt unverändert.\n"
           "  --print-alignment-sheet\n"
           "                        nur das Ausrichtungsblatt beidseitig drucken (dazu nur --printer NAME\n"
           "                        und --sheet FORMAT): gegen das Licht gehalten zeigt es, um wie viele\n"
           "                        Millimeter der Drucker die Rückseiten verschiebt\n"
           "  -q, --quiet           weder Protokoll noch Fortschrittsbalken; Fehler erscheinen weiterhin\n"
           "  -h, --help            diese Hilfe anzeigen\n"
           "      --version         die Version anzeigen\n"
           "\n"
           "Eine EINGABE - liest die PDF von der Standardeingabe (mit -o oder --check). Eingaben, die\n"
           "Ausgaben einer anderen Eingabe desselben Aufrufs sind (etwa NAME-druckbogen.pdf neben\n"
           "NAME.pdf), werden mit einem Hinweis übersprungen; eine Eingabe wird nur einmal verarbeitet.\n"
           "\n"
           "Das Protokoll und Fehler erscheinen auf der Standardfehlerausgabe. Vorhandene Ausgaben mit\n"
           "denselben Namen werden ersetzt.\n"
           "\n"
           "Rückgabewert: 0 bei Erfolg, 1 wenn eine Eingabe abgelehnt wurde (die übrigen werden trotzdem\n"
           "verarbeitet) oder die Ausgabe nicht geschrieben werden konnte (dann endet der Lauf), 2 bei\n"
           "einem falschen Aufruf.\n";
}

// The version is joined to its neighbours as a literal before compilation proper, so
// BINDOREL_VERSION has to be a macro that expands to a quoted string; a variable would not compile
// here.
std::string version_text()
{
    return std::string(PROGRAM) + " " BINDOREL_VERSION "\n";
}

// Puts the message first, then the synopsis, then a pointer to --help, each on a line of its own:
// for example "bindorel-cli: Keine Eingabe-PDF angegeben." at the top. The error's own text needs
// no line break at its end.
std::string usage_error_text(const UsageError& error)
{
    return std::string(PROGRAM) + ": " + error.what() + "\n" + std::string(SYNOPSIS) + "\nMehr dazu: " +
           std::string(PROGRAM) + " --help\n";
}

}  // namespace bindorel::batch
