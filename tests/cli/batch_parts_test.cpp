// The parts of bindorel-cli that need no PDF: the command line, the JSON form of a result and the
// progress display. The check text and the output names are the engine's (tests/pdf).

#include "bindorel/batch/arguments.hpp"
#include "bindorel/batch/result_json.hpp"
#include "bindorel/batch/terminal_progress.hpp"
#include "bindorel/pdf/internal/plan.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace bindorel::batch {
namespace {

using pdf::OutputMode;
using Args = std::vector<std::string>;

// Brackets mark where each argument begins and ends, so blanks and empty values stay visible in
// the trace of a failure: {"-o", "  "} becomes "[-o][  ]", and an empty command line becomes an
// empty text.
std::string joined(const Args& args)
{
    std::string text;
    for (const std::string& arg : args) {
        text += "[" + arg + "]";
    }
    return text;
}

// The command line args must be refused with exactly this message.
void expect_usage_error(const Args& args, const std::string& message)
{
    // The tables call this helper from one loop, so the line number of a failed check is the same
    // for each row; the trace tells which command line it was.
    SCOPED_TRACE(joined(args));
    try {
        parse_arguments(args);
        // Reached only when parse_arguments returns normally. The failure is recorded without
        // ending the test, so the remaining rows still run. An exception of another type is not
        // caught here and fails the whole test.
        ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

// One row of the table below: a command line and what parsing must make of it. Rows are filled by
// position, so the order of the fields matters. The three neighbouring flags are all bool, and
// swapping two of them in a row would still compile.
struct ValidCase {
    Args args;
    OutputMode mode;
    // Empty when the command line has no --signatures, which differs from any number the option
    // accepts, since those start at 1.
    std::optional<int> sheets;
    std::optional<std::string> output;
    bool check;
    bool json;
    bool quiet;
    // The inputs in the order they were typed, compared as a sequence and not as a set.
    Args inputs;
};

// Options may stand before, between or after the inputs, and a value may follow its option, be
// joined by "=" or, for -o, be attached directly. Each row states all fields, so an option that
// changes a neighbouring setting by accident is noticed too.
TEST(Arguments, OptionsAndInputsInAnyOrder)
{
    // Named empty values keep the rows readable, where a bare {} or nullopt in two neighbouring
    // columns would be hard to tell apart.
    const std::optional<int> none;
    const std::optional<std::string> no_output;
    // A leading zero is accepted, so "01" means 1. After "--" even "--order" is an input, hence
    // the mode stays SHEETS in that row. Repeating --quiet is harmless, unlike a repeated
    // --signatures, which the usage error table expects to be refused.
    const std::vector<ValidCase> cases = {
        {{"a.pdf"}, OutputMode::SHEETS, none, no_output, false, false, false, {"a.pdf"}},
        {{"--order", "a.pdf", "b.pdf"}, OutputMode::ORDER, none, no_output, false, false, false, {"a.pdf", "b.pdf"}},
        {{"--signatures", "5", "a.pdf"}, OutputMode::SHEETS, 5, no_output, false, false, false, {"a.pdf"}},
        {{"--signatures=25", "a.pdf"}, OutputMode::SHEETS, 25, no_output, false, false, false, {"a.pdf"}},
        {{"--signatures", "01", "a.pdf"}, OutputMode::SHEETS, 1, no_output, false, false, false, {"a.pdf"}},
        {{"a.pdf", "-o", "out.pdf"}, OutputMode::SHEETS, none, "out.pdf", false, false, false, {"a.pdf"}},
        {{"-oout.pdf", "a.pdf"}, OutputMode::SHEETS, none, "out.pdf", false, false, false, {"a.pdf"}},
        {{"--output=Mein Heft", "a.pdf"}, OutputMode::SHEETS, none, "Mein Heft", false, false, false, {"a.pdf"}},
        // A value is taken as it stands, even when it looks like an option.
        {{"-o", "-x.pdf", "a.pdf"}, OutputMode::SHEETS, none, "-x.pdf", false, false, false, {"a.pdf"}},
        {{"--", "-weird.pdf", "--order"}, OutputMode::SHEETS, none, no_output, false, false, false,
         {"-weird.pdf", "--order"}},
        {{"-q", "--json", "--check", "a.pdf"}, OutputMode::SHEETS, none, no_output, true, true, true, {"a.pdf"}},
        // "-" is an input (stdin), also as the value of -o (stdout).
        {{"--quiet", "--quiet", "-o", "-", "-"}, OutputMode::SHEETS, none, "-", false, false, true, {"-"}},
        {{"--check", "-"}, OutputMode::SHEETS, none, no_output, true, false, false, {"-"}},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const ParsedArguments parsed = parse_arguments(c.args);
        // The action separates a real run from a request for help or the version; none of the rows
        // asks for those, so RUN is expected even with --check.
        EXPECT_EQ(parsed.action, Action::RUN);
        const BatchOptions& o = parsed.options;
        EXPECT_EQ(o.job.mode, c.mode);
        EXPECT_EQ(o.job.sheets_per_signature, c.sheets);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.check, c.check);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.inputs, c.inputs);
    }
}

// Arguments are judged from left to right, and --help or --version ends the judging. In the third
// call the last -o lacks its value, and the first call holds an unknown option, yet neither is
// reported because both come after the answer is settled.
TEST(Arguments, HelpAndVersionAnswerBeforeLaterMistakes)
{
    EXPECT_EQ(parse_arguments({"--help", "--bogus"}).action, Action::HELP);
    EXPECT_EQ(parse_arguments({"-h"}).action, Action::HELP);
    EXPECT_EQ(parse_arguments({"a.pdf", "--version", "-o"}).action, Action::VERSION);
    // A mistake before them still counts.
    EXPECT_THROW(parse_arguments({"--bogus", "--help"}), UsageError);
}

// The texts are compared whole, so changing the wording in the parser means changing it here. Each
// row is built to have one mistake, or to fix which of several is reported.
TEST(Arguments, UsageErrorsNameTheirReason)
{
    // The shared start of the range messages, up to the opening quotation mark. A row adds the
    // refused text and the closing mark: range + "0“." ends in nicht „0“.
    const std::string range = "--signatures erwartet eine ganze Zahl von 1 bis 25, nicht „";
    // The value "-3" must be taken as the value of --signatures and refused for its range, not
    // reported as an unknown option. The number with twenty nines does not fit into 64 bits and
    // must give the same range message instead of wrapping round. Repetition is refused even if
    // both values agree, and -o and --output count as one option.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{}, "Keine Eingabe-PDF angegeben."},
        {{"--order", "--json"}, "Keine Eingabe-PDF angegeben."},
        {{"--bogus", "a.pdf"}, "Unbekannte Option: --bogus"},
        {{"-x", "a.pdf"}, "Unbekannte Option: -x"},
        {{"--order=yes", "a.pdf"}, "Option --order nimmt keinen Wert."},
        {{"-q1", "a.pdf"}, "Option -q nimmt keinen Wert."},
        {{"a.pdf", "--signatures"}, "Option --signatures braucht einen Wert."},
        {{"a.pdf", "-o"}, "Option -o braucht einen Wert."},
        {{"--signatures", "0", "a.pdf"}, range + "0“."},
        {{"--signatures", "26", "a.pdf"}, range + "26“."},
        {{"--signatures", "-3", "a.pdf"}, range + "-3“."},
        {{"--signatures", "+5", "a.pdf"}, range + "+5“."},
        {{"--signatures", "5x", "a.pdf"}, range + "5x“."},
        {{"--signatures=", "a.pdf"}, range + "“."},
        {{"--signatures", "99999999999999999999", "a.pdf"}, range + "99999999999999999999“."},
        {{"--signatures", "5", "--signatures", "5", "a.pdf"}, "Option --signatures ist mehrfach angegeben."},
        {{"-o", "x.pdf", "--output", "y.pdf", "a.pdf"}, "Option -o/--output ist mehrfach angegeben."},
        {{"-o", "  ", "a.pdf"}, "Option -o braucht einen Pfad."},
        {{"-o", "x.pdf", "a.pdf", "b.pdf"}, "-o/--output geht nur mit einer einzigen Eingabe-PDF."},
        {{"--check", "-o", "x.pdf", "a.pdf"}, "--check schreibt nichts; -o/--output passt nicht dazu."},
    };
    for (const auto& [args, message] : cases) {
        expect_usage_error(args, message);
    }
}

// Covers the options that shape the booklet: first the accepted spellings with the settings they
// produce, then the refused ones with their messages. The two tables together fix the limits, such
// as 1 mm accepted and 1.01 mm refused for --creep.
TEST(Arguments, BookletOptionsAndTheirMistakes)
{
    using pdf::BookletOptions;
    using pdf::SheetSize;
    // Paper thickness is kept as a whole number of hundredths of a millimetre, so no rounding
    // enters the comparison: "0.1" gives 10, "0,05" gives 5, and both "1" and "1.00" give 100. A
    // decimal comma and a decimal point are equally good. Naming a default outright, as in
    // "--sheet a4" or "--creep 0", must equal not naming it.
    const std::vector<std::pair<Args, BookletOptions>> valid = {
        {{"a.pdf"}, BookletOptions{}},
        {{"--sheet", "a4", "a.pdf"}, BookletOptions{}},
        {{"--sheet=a3", "a.pdf"}, BookletOptions{.sheet = SheetSize::A3}},
        {{"--sheet", "letter", "--rtl", "a.pdf"}, BookletOptions{.sheet = SheetSize::LETTER, .right_to_left = true}},
        {{"--sheet", "legal", "a.pdf"}, BookletOptions{.sheet = SheetSize::LEGAL}},
        {{"--rotate-landscape", "a.pdf"}, BookletOptions{.turn_landscape = true}},
        {{"--creep", "0.1", "a.pdf"}, BookletOptions{.paper_thickness_hundredths = 10}},
        {{"--creep=0,05", "a.pdf"}, BookletOptions{.paper_thickness_hundredths = 5}},
        {{"--creep", "1", "a.pdf"}, BookletOptions{.paper_thickness_hundredths = 100}},
        {{"--creep", "1.00", "a.pdf"}, BookletOptions{.paper_thickness_hundredths = 100}},
        {{"--creep", "0", "a.pdf"}, BookletOptions{}},
        {{"--order", "--rotate-landscape", "--rtl", "--sheet", "a3", "a.pdf"},
         BookletOptions{.sheet = SheetSize::A3, .turn_landscape = true, .right_to_left = true}},
        {{"--gutter", "8", "--margin=20", "a.pdf"}, BookletOptions{.gutter_mm = 8, .margin_mm = 20}},
        {{"--gutter", "0", "--margin", "0", "--scale", "fit", "a.pdf"}, BookletOptions{}},
        {{"--scale", "actual", "a.pdf"}, BookletOptions{.scale = pdf::PageScale::ACTUAL}},
        {{"--scale=fill", "--trim-white", "--fold-marks", "--creep", "0.1", "a.pdf"},
         BookletOptions{.paper_thickness_hundredths = 10, .scale = pdf::PageScale::FILL, .trim_white = true,
                        .fold_marks = true}},
        {{"--balance-signatures", "--signatures", "3", "a.pdf"}, BookletOptions{.balance_signatures = true}},
        {{"--collation-marks", "--signatures", "3", "a.pdf"}, BookletOptions{.collation_marks = true}},
        {{"--order", "--signatures=2", "--balance-signatures", "a.pdf"}, BookletOptions{.balance_signatures = true}},
    };
    for (const auto& [args, booklet] : valid) {
        SCOPED_TRACE(joined(args));
        // The whole BookletOptions value is compared, so fields a row leaves out must have kept
        // their defaults. The number of sheets per signature lies outside this value; rows with
        // --signatures therefore check only that the option is accepted alongside.
        EXPECT_EQ(parse_arguments(args).options.job.options, booklet);
    }

    // Like the range text above, this stops at the opening quotation mark; each row supplies the
    // refused value as typed and closes the quotation.
    const std::string creep = "--creep erwartet eine Papierstärke von 0 bis 1 mm in Schritten von 0,01 mm, nicht „";
    // Names of paper sizes and scales are matched with their case, so "A4" and "Fit" are refused.
    // For --creep, "0.005" is finer than the step of 0.01, and ".5" and "0." lack digits on one
    // side of the point. "--order" with "--creep 0" is refused although 0 is the default: what
    // counts is that the option was given, not that its value changes anything.
    const std::vector<std::pair<Args, std::string>> refused = {
        {{"--sheet", "A4", "a.pdf"}, "--sheet erwartet a4, a3, letter oder legal, nicht „A4“."},
        {{"--sheet", "a5", "a.pdf"}, "--sheet erwartet a4, a3, letter oder legal, nicht „a5“."},
        {{"--sheet", "a3", "--sheet", "a3", "a.pdf"}, "Option --sheet ist mehrfach angegeben."},
        {{"a.pdf", "--sheet"}, "Option --sheet braucht einen Wert."},
        {{"--creep", "1.01", "a.pdf"}, creep + "1.01“."},
        {{"--creep", "0.005", "a.pdf"}, creep + "0.005“."},
        {{"--creep", "-0.1", "a.pdf"}, creep + "-0.1“."},
        {{"--creep", ".5", "a.pdf"}, creep + ".5“."},
        {{"--creep", "0.", "a.pdf"}, creep + "0.“."},
        {{"--creep", "0.1mm", "a.pdf"}, creep + "0.1mm“."},
        {{"--creep=", "a.pdf"}, creep + "“."},
        {{"--creep", "0.1", "--creep", "0.2", "a.pdf"}, "Option --creep ist mehrfach angegeben."},
        {{"--rtl=ja", "a.pdf"}, "Option --rtl nimmt keinen Wert."},
        {{"--rotate-landscape=1", "a.pdf"}, "Option --rotate-landscape nimmt keinen Wert."},
        // Creep moves cells on sheets; mode "order" keeps the pages as they are.
        {{"--creep", "0.1", "--order", "a.pdf"}, "--creep gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--order", "--creep", "0", "a.pdf"}, "--creep gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--gutter", "21", "a.pdf"}, "--gutter erwartet ganze Millimeter von 0 bis 20, nicht „21“."},
        {{"--gutter", "-1", "a.pdf"}, "--gutter erwartet ganze Millimeter von 0 bis 20, nicht „-1“."},
        {{"--margin", "2.5", "a.pdf"}, "--margin erwartet ganze Millimeter von 0 bis 20, nicht „2.5“."},
        {{"--margin=", "a.pdf"}, "--margin erwartet ganze Millimeter von 0 bis 20, nicht „“."},
        {{"--margin", "5", "--margin", "5", "a.pdf"}, "Option --margin ist mehrfach angegeben."},
        {{"--scale", "Fit", "a.pdf"}, "--scale erwartet fit, actual oder fill, nicht „Fit“."},
        {{"a.pdf", "--scale"}, "Option --scale braucht einen Wert."},
        {{"--trim-white=ja", "a.pdf"}, "Option --trim-white nimmt keinen Wert."},
        {{"--fold-marks", "--fold-marks", "a.pdf"}, "Option --fold-marks ist mehrfach angegeben."},
        {{"--collation-marks", "--collation-marks", "a.pdf"}, "Option --collation-marks ist mehrfach angegeben."},
        {{"--collation-marks=1", "a.pdf"}, "Option --collation-marks nimmt keinen Wert."},
        // Each of them changes the pages on sheets; the first one given is named.
        {{"--order", "--gutter", "0", "a.pdf"}, "--gutter gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--margin", "3", "--creep", "0.1", "--order", "a.pdf"},
         "--margin gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--scale", "fit", "--order", "a.pdf"}, "--scale gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--order", "--trim-white", "a.pdf"},
         "--trim-white gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--fold-marks", "--order", "a.pdf"},
         "--fold-marks gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--order", "--collation-marks", "a.pdf"},
         "--collation-marks gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        // Without signatures there is nothing to balance.
        {{"--balance-signatures", "a.pdf"}, "--balance-signatures geht nur mit --signatures."},
        {{"--balance-signatures=ja", "--signatures", "3", "a.pdf"}, "Option --balance-signatures nimmt keinen Wert."},
    };
    // Each refused row goes through the helper, which demands a UsageError and its exact text.
    for (const auto& [args, message] : refused) {
        expect_usage_error(args, message);
    }
}

// --sheets is read when the command line is, its numbers checked once the booklet is written; --guide
// goes with --print.
TEST(Arguments, ChosenSheetsAndTheGuide)
{
    using print::SheetChoice;
    // A choice pairs a signature number with the sheets wanted from it, and 0 stands for a booklet
    // without signatures. So "3-4,7" becomes signature 0 with sheets 3, 4 and 7, the range being
    // written out, while "2:1,1:2" becomes sheet 2 of signature 1 and sheet 1 of signature 2,
    // ordered by signature and not as typed.
    const std::vector<std::pair<Args, SheetChoice>> chosen = {
        {{"--print", "--sheets", "3-4,7", "a.pdf"}, {{0, {3, 4, 7}}}},
        {{"--split-duplex", "--sheets=2", "a.pdf"}, {{0, {2}}}},
        // Read once the whole line is: --signatures may come after it.
        {{"--print", "--sheets", "2:1,1:2", "--signatures", "2", "a.pdf"}, {{1, {2}}, {2, {1}}}},
        // Any number: whether the sheet is there tells the written booklet.
        {{"--print", "--sheets", "999", "a.pdf"}, {{0, {999}}}},
    };
    for (const auto& [args, choice] : chosen) {
        SCOPED_TRACE(joined(args));
        // The options are taken out of the temporary result into an object of their own, because
        // two checks below read them after that statement has ended.
        const BatchOptions options = parse_arguments(args).options;
        // The expected choice is wrapped in an optional, so a missing choice fails the comparison
        // instead of being read as an empty one.
        EXPECT_EQ(options.sheets, std::optional<SheetChoice>(choice));
        EXPECT_FALSE(options.guide);
    }
    // Without --sheets the choice is absent rather than empty, which lets later code tell "print
    // everything" from a list of sheets.
    const BatchOptions plain = parse_arguments({"--print", "a.pdf"}).options;
    EXPECT_EQ(plain.sheets, std::nullopt);
    EXPECT_TRUE(parse_arguments({"--print", "--guide", "a.pdf"}).options.guide);

    // The form of the number list depends on --signatures: with it a bare "3" lacks its signature,
    // without it "1:2" names one that does not exist. An empty value gets its own message,
    // distinct from a missing value. The last rows tie --guide, --back-offset and --fit-printable
    // to the layouts they work with.
    const std::vector<std::pair<Args, std::string>> refused = {
        {{"--sheets", "3", "a.pdf"}, "--sheets geht nur mit --print oder --split-duplex."},
        {{"--check", "--sheets", "3", "a.pdf"}, "--sheets geht nur mit --print oder --split-duplex."},
        {{"--print", "--sheets", "3-x", "a.pdf"},
         "--sheets: „3-x“ ist weder ein Bogen noch ein Bereich von Bögen (etwa „3-4, 7“)."},
        {{"--print", "--sheets", "", "a.pdf"}, "--sheets: Keine Bögen angegeben, etwa „3-4, 7“."},
        {{"--print", "--signatures", "2", "--sheets", "3", "a.pdf"},
         "--sheets: Mit Bindelagen steht vor den Bögen ihre Lage, etwa „2:1-3“ für Lage 2, Bögen 1 bis 3."},
        {{"--print", "--sheets", "1:2", "a.pdf"},
         "--sheets: Ohne Bindelagen gibt es keine Lagen: „1:2“ passt nicht, die Bögen zählen durch das ganze Heft."},
        {{"--print", "--sheets", "1", "--sheets", "2", "a.pdf"}, "Option --sheets ist mehrfach angegeben."},
        {{"--print", "a.pdf", "--sheets"}, "Option --sheets braucht einen Wert."},
        {{"--guide", "a.pdf"}, "--guide geht nur mit --print."},
        {{"--split-duplex", "--guide", "a.pdf"}, "--guide geht nur mit --print."},
        {{"--print", "--guide=ja", "a.pdf"}, "Option --guide nimmt keinen Wert."},
        {{"--print", "--guide", "--layout", "zine", "a.pdf"},
         "--guide zeigt, wie das gefaltete Heft gebunden wird; mit --layout zine gibt es keine Anleitung."},
        {{"--layout", "cut-stack", "--print", "--guide", "a.pdf"},
         "--guide zeigt, wie das gefaltete Heft gebunden wird; mit --layout cut-stack gibt es keine Anleitung."},
        {{"--layout", "small", "--print", "--fit-printable", "a.pdf"},
         "--back-offset und --fit-printable gelten nur für Bögen, die über die kurze Kante wenden; das kleine Heft "
         "wendet über die lange."},
        {{"--layout", "small", "--split-duplex", "--back-offset", "1,0", "a.pdf"},
         "--back-offset und --fit-printable gelten nur für Bögen, die über die kurze Kante wenden; das kleine Heft "
         "wendet über die lange."},
    };
    // The expected texts are the complete reasons without the program's name, which is added later
    // when the error is turned into output.
    for (const auto& [args, message] : refused) {
        expect_usage_error(args, message);
    }
}

// Checks the text around a reason without fixing every word of it: the first line, the start of
// the usage line and the last line.
TEST(Arguments, UsageErrorTextNamesProgramReasonAndHelp)
{
    const std::string text = usage_error_text(UsageError("Keine Eingabe-PDF angegeben."));
    // Cutting at the first line break compares the complete first line, so nothing may follow the
    // reason on it.
    EXPECT_EQ(text.substr(0, text.find('\n')), "bindorel-cli: Keine Eingabe-PDF angegeben.");
    EXPECT_NE(text.find("\nAufruf: bindorel-cli [--order] [--signatures BLÄTTER] [-o AUSGABE]"), std::string::npos);
    // The text ends with a line break at size - 1. Starting the backward search at size - 2 skips
    // that one and finds the break before the last line, so the compared piece holds the whole
    // last line between two breaks.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2)), "\nMehr dazu: bindorel-cli --help\n");
}

// Gives the result a booklet of this many pages would have, worked out from the page count alone,
// so the JSON tests need no PDF on disk. For 6 pages in SHEETS mode it holds 8 padded pages, 2
// sheets and 4 output pages.
pdf::BookletResult plan(int pages, OutputMode mode, std::optional<int> sheets)
{
    return pdf::_plan_for_page_count(pages, mode, sheets);
}

// JSON output must parse whatever bytes a file name holds, since names on Linux need not be UTF-8.
// Well-formed characters pass through unchanged, control characters are escaped, and broken bytes
// are replaced.
TEST(Json, StringsAreEscapedAndAlwaysValidUtf8)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Heft.pdf", "\"Heft.pdf\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
        {"Blätter/Bögen €", "\"Blätter/Bögen €\""},
        {"\xF0\x9F\x93\x96", "\"\xF0\x9F\x93\x96\""},            // four bytes, U+1F4D6
        {"a\xFFz", "\"a\\ufffdz\""},                              // not UTF-8 at all
        {"a\xC3", "\"a\\ufffd\""},                                // cut off
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},                       // overlong slash
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},            // a lone surrogate
        {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""}, // beyond U+10FFFF
        {std::string("a\0b", 3), "\"a\\u0000b\""},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(json_string(text), json) << json;
    }
}

// Compares the complete text, so the names of the members, their order and the absence of spaces
// are all fixed for programs that read the output.
TEST(Json, EveryFieldOfTheResultUnderItsOwnName)
{
    // Five pages are padded to 8, which fill 2 sheets. With one sheet per signature this makes two
    // signatures: pages 1 to 4 without blanks, and page 5 alone with 3 blanks. Numbers that differ
    // between the whole and the parts show up a field filled from the wrong place.
    const pdf::BookletResult planned = plan(5, OutputMode::ORDER, 1);
    const std::vector<pdf::Path> paths = {"/out/H-lage-01.pdf", "/out/H-lage-02.pdf"};
    // A planned signature has no path yet. with_output_path gives one that has it, and the plan
    // itself is left as it was.
    const std::vector<pdf::SignatureInfo> written = {planned.signatures()[0].with_output_path(paths[0]),
                                                     planned.signatures()[1].with_output_path(paths[1])};
    // The paths appear twice in the JSON, once in each signature and once in the list of outputs,
    // so both are supplied here from the same source.
    const pdf::BookletResult result =
        planned.with_outputs(written, paths).with_print_plan_path("/out/druckplan.txt");

    EXPECT_EQ(result_to_json("/in/H.pdf", result),
              R"({"input":"/in/H.pdf","input_pages":5,"padded_pages":8,"blanks_added":3,"sheets":2,)"
              R"("output_pages":8,"mode":"order","signature_count":2,"sheets_per_signature":1,"signatures":[)"
              R"({"index":1,"first_page":1,"last_page":4,"input_pages":4,"padded_pages":4,"blanks_added":0,)"
              R"("sheets":1,"output_pages":4,"output_path":"/out/H-lage-01.pdf"},)"
              R"({"index":2,"first_page":5,"last_page":5,"input_pages":1,"padded_pages":4,"blanks_added":3,)"
              R"("sheets":1,"output_pages":4,"output_path":"/out/H-lage-02.pdf"}],)"
              R"("output_paths":["/out/H-lage-01.pdf","/out/H-lage-02.pdf"],"print_plan_path":"/out/druckplan.txt"})");

    // A plan, as --check gives it: absent values are null, no outputs yet.
    EXPECT_EQ(result_to_json("x", plan(6, OutputMode::SHEETS, {})),
              R"({"input":"x","input_pages":6,"padded_pages":8,"blanks_added":2,"sheets":2,"output_pages":4,)"
              R"("mode":"sheets","signature_count":1,"sheets_per_signature":null,"signatures":[)"
              R"({"index":1,"first_page":1,"last_page":6,"input_pages":6,"padded_pages":8,"blanks_added":2,)"
              R"("sheets":2,"output_pages":4,"output_path":null}],"output_paths":[],"print_plan_path":null})");
}

// The options member is appended to the text a plain result would give. Readers that know nothing
// of options therefore see unchanged output as long as the defaults are used.
TEST(Json, OptionsComeLastAndOnlyWhenSet)
{
    const pdf::BookletResult planned = plan(6, OutputMode::SHEETS, {});
    const std::string plain = result_to_json("x", planned);
    // Attaching options that are all at their defaults must leave no trace, not even an empty
    // member.
    EXPECT_EQ(result_to_json("x", planned.with_options(pdf::BookletOptions{})), plain);

    // One changed setting is enough to have the group written with the defaults beside it. The
    // exception is collation_marks, which is absent while unset. Thickness is printed in
    // millimetres with two decimals: 5 becomes 0.05, 10 becomes 0.10 and 100 becomes 1.00.
    const std::vector<std::pair<pdf::BookletOptions, std::string>> cases = {
        {pdf::BookletOptions{.sheet = pdf::SheetSize::A3, .turn_landscape = true, .paper_thickness_hundredths = 10,
                             .right_to_left = true},
         R"({"sheet":"a3","rotate_landscape":true,"creep_mm":0.10,"rtl":true)"
         R"(,"gutter_mm":0,"margin_mm":0,"scale":"fit","trim_white":false,"fold_marks":false,"balance_signatures":false})"},
        {pdf::BookletOptions{.paper_thickness_hundredths = 5},
         R"({"sheet":"a4","rotate_landscape":false,"creep_mm":0.05,"rtl":false)"
         R"(,"gutter_mm":0,"margin_mm":0,"scale":"fit","trim_white":false,"fold_marks":false,"balance_signatures":false})"},
        {pdf::BookletOptions{.sheet = pdf::SheetSize::LEGAL, .paper_thickness_hundredths = 100},
         R"({"sheet":"legal","rotate_landscape":false,"creep_mm":1.00,"rtl":false)"
         R"(,"gutter_mm":0,"margin_mm":0,"scale":"fit","trim_white":false,"fold_marks":false,"balance_signatures":false})"},
        {pdf::BookletOptions{.gutter_mm = 5, .margin_mm = 20, .scale = pdf::PageScale::ACTUAL},
         R"({"sheet":"a4","rotate_landscape":false,"creep_mm":0.00,"rtl":false)"
         R"(,"gutter_mm":5,"margin_mm":20,"scale":"actual","trim_white":false,"fold_marks":false,"balance_signatures":false})"},
        {pdf::BookletOptions{.scale = pdf::PageScale::FILL, .trim_white = true, .fold_marks = true},
         R"({"sheet":"a4","rotate_landscape":false,"creep_mm":0.00,"rtl":false)"
         R"(,"gutter_mm":0,"margin_mm":0,"scale":"fill","trim_white":true,"fold_marks":true,"balance_signatures":false})"},
        {pdf::BookletOptions{.balance_signatures = true},
         R"({"sheet":"a4","rotate_landscape":false,"creep_mm":0.00,"rtl":false)"
         R"(,"gutter_mm":0,"margin_mm":0,"scale":"fit","trim_white":false,"fold_marks":false,"balance_signatures":true})"},
        // Named only when set, after the fold marks.
        {pdf::BookletOptions{.collation_marks = true},
         R"({"sheet":"a4","rotate_landscape":false,"creep_mm":0.00,"rtl":false)"
         R"(,"gutter_mm":0,"margin_mm":0,"scale":"fit","trim_white":false,"fold_marks":false,"collation_marks":true)"
         R"(,"balance_signatures":false})"},
    };
    for (const auto& [options, json] : cases) {
        // The closing brace is cut off the plain text, the options member is added and the brace
        // put back. This proves that the members before it are untouched and that the options come
        // last.
        EXPECT_EQ(result_to_json("x", planned.with_options(options)),
                  plain.substr(0, plain.size() - 1) + R"(,"options":)" + json + "}");
    }
}

// Callers can append members of their own to a result. They arrive as ready JSON text, so escaping
// is the task of the functions that build them.
TEST(Json, PrintAndDuplexMembersFollowTheResult)
{
    const pdf::BookletResult planned = plan(6, OutputMode::SHEETS, {});
    const std::string plain = result_to_json("x", planned);
    // The printer's name holds quotation marks and one path a backslash, so escaping is tested in
    // both places where outside text enters.
    const std::string printed =
        result_to_json("x", planned, print_members("Büro \"2\"", {{12, "/out/a.pdf"}, {13, "/out/b\\c.pdf"}}));
    EXPECT_EQ(printed, plain.substr(0, plain.size() - 1) +
                           R"(,"printer":"Büro \"2\"","print_jobs":[{"id":12,"file":"/out/a.pdf"},)"
                           R"({"id":13,"file":"/out/b\\c.pdf"}]})");
    // Without any jobs the list is still written, as an empty array, so a reader need not test
    // whether the member is there.
    EXPECT_EQ(result_to_json("x", planned, print_members("P", {})),
              plain.substr(0, plain.size() - 1) + R"(,"printer":"P","print_jobs":[]})");

    // The second argument decides the folder of both halves. The second pair takes its name from a
    // file in /out but lands in /tmp, which shows that the folder of the file itself is not used.
    const std::vector<print::DuplexHalves> halves = {print::duplex_half_names("/out/H-lage-01.pdf", "/out"),
                                                     print::duplex_half_names("/out/H-lage-02.pdf", "/tmp")};
    EXPECT_EQ(result_to_json("x", planned, duplex_halves_members(halves)),
              plain.substr(0, plain.size() - 1) +
                  R"(,"duplex_halves":[{"fronts":"/out/H-lage-01-vorderseiten.pdf","backs":"/out/H-lage-01-rueckseiten.pdf"},)"
                  R"({"fronts":"/tmp/H-lage-02-vorderseiten.pdf","backs":"/tmp/H-lage-02-rueckseiten.pdf"}]})");
}

// --help names the files that --split-duplex writes as they are written.
TEST(Arguments, HelpNamesTheDuplexHalvesAsWritten)
{
    // An empty folder gives bare file names, the form in which the help shows them. Taking the
    // names from the naming function makes this test fail when the suffixes change and the help
    // text does not.
    const print::DuplexHalves halves = print::duplex_half_names("NAME.pdf", "");
    const std::string help = help_text();
    EXPECT_NE(help.find(halves.fronts.string() + " und die Rückseiten " + halves.backs.string() + "\n"),
              std::string::npos)
        << help;
}

// The bar has 30 cells and rounds down: 33 % of 30 is 9.9 and fills 9 cells. The percentage is
// padded to three places, so the line keeps its width from 0 to 100.
TEST(TerminalProgress, BarShowsTheShareDoneAndTheEndOfLongNames)
{
    EXPECT_EQ(TerminalProgress::bar_text("Heft.pdf", 0), "Heft.pdf [------------------------------]   0 %");
    EXPECT_EQ(TerminalProgress::bar_text("Heft.pdf", 50), "Heft.pdf [###############---------------]  50 %");
    EXPECT_EQ(TerminalProgress::bar_text("Heft.pdf", 100), "Heft.pdf [##############################] 100 %");
    // Without a name the separating space is left out as well, and the line begins with the
    // bracket.
    EXPECT_EQ(TerminalProgress::bar_text("", 33), "[#########---------------------]  33 %");
    // Values outside 0 to 100 are drawn as the nearer limit, so a bar never has more than 30 or
    // fewer than 0 filled cells.
    EXPECT_EQ(TerminalProgress::bar_text("x", 130), TerminalProgress::bar_text("x", 100));
    EXPECT_EQ(TerminalProgress::bar_text("x", -5), TerminalProgress::bar_text("x", 0));

    const std::string long_name = "Jahresbericht-der-Gemeinde-2026-endgültig.pdf";
    const std::string bar = TerminalProgress::bar_text(long_name, 0);
    // The label is what stands before the space and the bracket; the search works because the name
    // itself contains no such pair.
    const std::string label = bar.substr(0, bar.find(" ["));
    EXPECT_EQ(label.substr(0, 3), "...");
    EXPECT_LE(label.size(), 24u);
    // After the three dots the label must be the unchanged end of the name. The end is kept
    // because it holds the suffix and often what tells similar names apart.
    EXPECT_EQ(long_name.substr(long_name.size() - (label.size() - 3)), label.substr(3));

    // A cut never splits a character: the kept end starts at a character boundary.
    const std::string umlauts = "ääääääääääääääääääää.pdf";
    // An ä takes two bytes in UTF-8. Filling the 24 bytes would leave 21 after the dots: 4 for
    // ".pdf" and 17 for the letters, an odd number that would cut one ä in half. The label has to
    // give up a byte instead.
    const std::string kept = TerminalProgress::bar_text(umlauts, 0);
    // Index 3 is the first byte after the dots. Bytes that continue a UTF-8 character have 10 as
    // their top two bits, so this byte must not.
    EXPECT_NE((static_cast<unsigned char>(kept[3]) & 0xc0), 0x80);
    EXPECT_EQ(json_string(kept.substr(0, kept.find(" ["))).find("ufffd"), std::string::npos);
}

// The bar and the log share one stream. A log line must first remove a bar that is showing, and
// the next progress value must bring it back, so the exact sequence of bytes is checked.
TEST(TerminalProgress, LogLinesWipeTheBarAndTheNextValueDrawsItBelowThem)
{
    // The carriage return goes to the start of the line, and the escape sequence erases from there
    // to its end.
    const std::string wipe = "\r\x1b[K";
    const std::string bar15 = "\r" + TerminalProgress::bar_text("H.pdf", 15);
    const std::string bar33 = "\r" + TerminalProgress::bar_text("H.pdf", 33);
    const std::string bar100 = "\r" + TerminalProgress::bar_text("H.pdf", 100);

    std::ostringstream err;
    {
        // The first flag lets log lines through and the second turns the bar on, as the cases
        // further down show. The inner block makes the destructor run before the stream is read.
        TerminalProgress report(err, "H.pdf", true, true);
        report.log("Eingabe: 6 Seite(n).");  // before any bar: nothing to wipe
        report.progress(15);
        report.progress(15);  // unchanged and still shown: not drawn again
        report.log("Lage 01: Seiten 1-4, 1 Blatt/Blätter.");
        report.log("Modus: Druckfertige A4-Bögen erzeugen.");
        report.progress(15);  // unchanged, but wiped by the lines: drawn again
        report.progress(33);
        report.progress(100);
        report.log("Fertig: /x");
        report.finish();
    }  // neither finish nor the destructor leave anything behind once the bar is gone
    // Two log lines follow the first bar, but only one wipe is expected, because the second line
    // finds the bar already gone. Going from 15 to 33 to 100 needs no wipe either, as each bar
    // starts with a carriage return and overwrites the one before.
    EXPECT_EQ(err.str(), "Eingabe: 6 Seite(n).\n" + bar15 + wipe + "Lage 01: Seiten 1-4, 1 Blatt/Blätter.\n" +
                             "Modus: Druckfertige A4-Bögen erzeugen.\n" + bar15 + bar33 + bar100 + wipe +
                             "Fertig: /x\n");

    // Stands for a job that stops early: neither a log line nor finish() comes after the bar, so
    // the destructor has to remove it.
    std::ostringstream refused;
    {
        TerminalProgress report(refused, "H.pdf", true, true);
        report.progress(40);
    }  // a job that ends without a last line still leaves a clean line
    EXPECT_EQ(refused.str(), "\r" + TerminalProgress::bar_text("H.pdf", 40) + wipe);

    // With the bar turned off, progress values leave no bytes at all and log lines carry no wipe,
    // which is what a log file needs.
    std::ostringstream plain;
    {
        TerminalProgress report(plain, "H.pdf", true, false);
        report.progress(15);
        report.log("Eingabe: 6 Seite(n).");
        report.progress(90);
    }
    EXPECT_EQ(plain.str(), "Eingabe: 6 Seite(n).\n");

    // With both flags off nothing reaches the stream.
    std::ostringstream silent;
    {
        TerminalProgress report(silent, "H.pdf", false, false);
        report.progress(15);
        report.log("Eingabe: 6 Seite(n).");
    }
    EXPECT_EQ(silent.str(), "");
}

}  // namespace
}  // namespace bindorel::batch
