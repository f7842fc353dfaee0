// Inputs made to hurt: empty, foreign, damaged, looping, huge, absurd numbers, bombs. Each one gets a
// result or a clean refusal, from the analysis and from a job in both modes, never a crash or a hang,
// and a refused job leaves no file behind.

#include "bindorel/pdf.hpp"
#include "support/files.hpp"
#include "support/processes.hpp"
#include "support/raw_pdf.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace bindorel::pdf {
namespace {

using testing::ChildProcess;
using testing::deflated;
using testing::names_in;
using testing::page_count;
using testing::raw_pdf;
using testing::raw_stream;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing::xref_row;
using testing::xref_stream_pdf;
using testing::zero_bomb;

constexpr const char* NOT_FOUND = "Die Eingabe-PDF wurde nicht gefunden.";
constexpr const char* NO_PAGES = "Die PDF enthält keine Seiten.";
constexpr const char* NO_FORMAT = "Eine PDF-Seite hat kein gültiges Seitenformat.";
const std::string TOO_DEEP = "invalid: Die PDF ist zu tief verschachtelt.";
const std::string TOO_BIG = "invalid: Die PDF enthält Daten, die entpackt zu groß sind.";
// The check of every input names the first page without a usable format, for the analysis and the runs.
const std::string NO_FORMAT_ON_PAGE_1 = std::string("invalid: ") + NO_FORMAT + " (Seite 1)";

constexpr unsigned long long GIGABYTE = 1ull << 30;

using testing::UNDER_ASAN;

// What an operation did, in words a table can hold: "pages N" (analysis), "pages N, output M" (job,
// with M the pages of the file written), or the kind of error and its message. {input} in an expected
// message stands for the input's path.
std::string outcome_of(const std::function<std::string()>& run)
{
    try {
        return run();
    } catch (const NotFoundError& error) {
        return std::string("not found: ") + error.what();
    } catch (const InvalidValueError& error) {
        return std::string("invalid: ") + error.what();
    } catch (const LibraryError& error) {
        return std::string("library: ") + error.what();
    } catch (const QPDFExc& error) {
        return std::string("unworded library: ") + error.what();
    } catch (const QPDFSystemError& error) {
        return std::string("system: ") + error.what();
    } catch (const std::system_error& error) {
        return std::string("system: ") + error.what();
    } catch (const std::exception& error) {
        // Anything else is no message meant for a user: a logic error of QPDF or of the engine.
        return std::string("unexpected: ") + error.what();
    }
}

std::string analysis(const Path& input)
{
    return outcome_of([&] { return "pages " + std::to_string(analyze_pdf(input).input_pages()); });
}

// A job into a fresh folder: its outcome, and a refusal must leave that folder empty.
std::string job(const Path& input, OutputMode mode, const Path& out_dir)
{
    std::filesystem::remove_all(out_dir);
    std::filesystem::create_directory(out_dir);
    const Path output = out_dir / "aus.pdf";
    std::string outcome = outcome_of([&] {
        const BookletResult result = create_booklet_pdf(input, output, mode);
        return "pages " + std::to_string(result.input_pages()) + ", output " + std::to_string(page_count(output));
    });
    if (outcome.rfind("pages ", 0) != 0 && !names_in(out_dir).empty()) {
        outcome += " (and it left " + std::to_string(names_in(out_dir).size()) + " file(s))";
    }
    return outcome;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// ---- Inputs -----------------------------------------------------------------------------------------

const std::string CATALOG = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string ONE_KID = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const std::string PAGE_CONTENT = raw_stream("", "0 0 1 rg 10 10 100 100 re f");

// A document whose one page has these entries besides /Type, /Parent and /Contents (object 4).
std::string one_page(const std::string& entries, const std::vector<std::string>& more_objects = {})
{
    std::vector<std::string> objects = {CATALOG, ONE_KID,
                                        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + entries + " >>",
                                        PAGE_CONTENT};
    objects.insert(objects.end(), more_objects.begin(), more_objects.end());
    return raw_pdf(objects);
}

// The same document with its trailer pointing elsewhere: "" for no /Root at all, else the object named.
std::string with_root(std::string pdf, const std::string& root)
{
    const std::string entry = "/Root 1 0 R";
    const std::size_t at = pdf.rfind(entry);
    const std::string replacement = root.empty() ? std::string(entry.size(), ' ') : "/Root " + root;
    return pdf.replace(at, entry.size(), replacement);
}

std::string random_bytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// count forms, each drawing the next; the last one fills a square.
std::string nested_forms(int count)
{
    std::vector<std::string> objects = {CATALOG, ONE_KID,
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                                        " /Resources << /XObject << /X 5 0 R >> >> >>",
                                        raw_stream("", "/X Do")};
    for (int i = 0; i < count; ++i) {
        const int next = 5 + i + 1;
        const bool last = i + 1 == count;
        objects.push_back(raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]" +
                                         (last ? std::string() : " /Resources << /XObject << /X " +
                                                                     std::to_string(next) + " 0 R >> >>"),
                                     last ? "0 0 1 rg 0 0 100 100 re f" : "/X Do"));
    }
    return raw_pdf(objects);
}

// A page tree of count nodes, each the only kid of the one above; the page hangs from the last.
std::string deep_page_tree(int count)
{
    std::vector<std::string> objects = {CATALOG};
    for (int i = 0; i < count; ++i) {
        const int self = 2 + i;
        const int kid = i + 1 == count ? 2 + count : self + 1;
        objects.push_back("<< /Type /Pages /Kids [" + std::to_string(kid) + " 0 R] /Count 1" +
                          (i > 0 ? " /Parent " + std::to_string(self - 1) + " 0 R" : std::string()) + " >>");
    }
    objects.push_back("<< /Type /Page /Parent " + std::to_string(1 + count) + " 0 R /MediaBox [0 0 200 200]" +
                      " /Contents " + std::to_string(3 + count) + " 0 R >>");
    objects.push_back(PAGE_CONTENT);
    return raw_pdf(objects);
}

// A form field hierarchy count levels deep, with the page's one widget at the bottom.
std::string deep_fields(int count)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /NeedAppearances true >> >>", ONE_KID,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>", PAGE_CONTENT,
        "<< /Type /Annot /Subtype /Widget /Rect [10 10 100 40] /F 4 /Parent " + std::to_string(5 + count) + " 0 R >>"};
    for (int i = 0; i < count; ++i) {
        const int self = 6 + i;
        const std::string kid = i + 1 == count ? "5" : std::to_string(self + 1);
        const std::string parent = i > 0 ? " /Parent " + std::to_string(self - 1) + " 0 R" : std::string();
        objects.push_back("<< /T (f" + std::to_string(i) + ") /FT /Tx /V (x) /DA (/Helv 12 Tf 0 g) /Kids [" + kid +
                          " 0 R]" + parent + " >>");
    }
    return raw_pdf(objects);
}

const std::string BIG = "1" + std::string(400, '0') + ".0";  // beyond double: reads as infinity
const std::string E30 = "1" + std::string(30, '0') + ".0";    // beyond any integer type, a real

// A file in which QPDF finds no PDF, even after trying to repair it: without a PDF header it is none,
// with one it is damaged beyond repair. QPDF's words follow the sentence.
const std::string NO_TRAILER = " (unable to find trailer dictionary while recovering damaged file)";
const std::string NOT_A_PDF = "library: Die Datei ist keine PDF." + NO_TRAILER;
const std::string BEYOND_REPAIR = "library: Die Datei ist keine lesbare PDF oder ist zu stark beschädigt." + NO_TRAILER;

std::string loop_at(int object)
{
    return "library: Das Seitenverzeichnis der PDF ist fehlerhaft. (object " + std::to_string(object) +
           " 0: Loop detected in /Pages structure (getAllPages))";
}

struct HostileCase {
    const char* name;
    std::function<Path(const TempDir&)> make;  // writes the input, returns its path
    std::string analysis;
    std::string sheets;
    std::string order;
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

Path file_with(const TempDir& dir, const std::string& bytes)
{
    const Path path = dir / "eingabe.pdf";
    write_bytes(path, bytes);
    return path;
}

std::function<Path(const TempDir&)> bytes(std::string content)
{
    return [content](const TempDir& dir) { return file_with(dir, content); };
}

const HostileCase CASES[] = {
    {"ZeroBytes", bytes(""), NOT_A_PDF, NOT_A_PDF, NOT_A_PDF},
    {"FolderNamedLikeAPdf",
     [](const TempDir& dir) {
         std::filesystem::create_directory(dir / "x.pdf");
         return dir / "x.pdf";
     },
     std::string("not found: ") + NOT_FOUND, std::string("not found: ") + NOT_FOUND,
     std::string("not found: ") + NOT_FOUND},
    {"RandomBytes", bytes(random_bytes(4096, 7)), NOT_A_PDF, NOT_A_PDF, NOT_A_PDF},
    {"RandomBytesBehindAHeader", bytes("%PDF-1.7\n" + random_bytes(4096, 11)), BEYOND_REPAIR, BEYOND_REPAIR,
     BEYOND_REPAIR},
    {"Truncated",
     [](const TempDir& dir) {
         const Path path = dir / "eingabe.pdf";
         testing::write_numbered_pdf(path, 6);
         std::string content = read_bytes(path);
         write_bytes(path, content.substr(0, content.size() * 6 / 10));
         return path;
     },
     BEYOND_REPAIR, BEYOND_REPAIR, BEYOND_REPAIR},
    {"BrokenCrossReferenceTableRecovered",
     [](const TempDir& dir) {
         const Path path = dir / "eingabe.pdf";
         testing::write_damaged_pdf(path, 5);
         return path;
     },
     "pages 5", "pages 5, output 4", "pages 5, output 8"},
    {"KidsCycleThroughTheRoot",
     bytes(raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>", PAGE_CONTENT})),
     loop_at(3), loop_at(3), loop_at(3)},
    {"KidsCycleThroughAnInnerNode",
     bytes(raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>", PAGE_CONTENT,
                    "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"})),
     loop_at(5), loop_at(5), loop_at(5)},
    // QPDF makes the second mention a page of its own.
    {"SamePageTwiceInKids",
     bytes(raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>", PAGE_CONTENT})),
     "pages 2", "pages 2, output 2", "pages 2, output 4"},
    // Everything a page inherits (boxes, /Rotate, /Resources) is looked up along /Parent.
    {"ParentLoopAboveAPage",
     bytes(raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 5 0 R >>",
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 200 200] >>", PAGE_CONTENT,
                    "<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>"})),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"ParentLoopAboveAPageWithoutBoxes",
     bytes(raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 5 0 R >>",
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", PAGE_CONTENT,
                    "<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>"})),
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    {"PageIsItsOwnParent",
     bytes(raw_pdf({CATALOG, ONE_KID, "<< /Type /Page /Parent 3 0 R /Contents 4 0 R >>", PAGE_CONTENT})),
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    {"BoxesBeyondDouble", bytes(one_page("/MediaBox [0 0 " + BIG + " 842]")), NO_FORMAT_ON_PAGE_1,
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    {"BoxesWithNaNWidth", bytes(one_page("/MediaBox [" + BIG + " 0 " + BIG + " 842]")), NO_FORMAT_ON_PAGE_1,
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    {"BoxesOf1e30", bytes(one_page("/MediaBox [0 0 " + E30 + " " + E30 + "]")),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    // The first page without a format is named, by the analysis as by every run.
    {"ThirdPageWithoutFormat",
     bytes(raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 595 842] >>",
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", PAGE_CONTENT,
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /MediaBox [0 0 0 842] >>"})),
     std::string("invalid: ") + NO_FORMAT + " (Seite 3)", std::string("invalid: ") + NO_FORMAT + " (Seite 3)",
     std::string("invalid: ") + NO_FORMAT + " (Seite 3)"},
    // A trailer without a catalog: what the check refuses, every run refuses, in the same words.
    {"TrailerWithoutRoot", bytes(with_root(one_page("/MediaBox [0 0 595 842]"), "")),
     "library: Die Datei ist keine lesbare PDF oder ist zu stark beschädigt. (unable to find /Root dictionary)",
     "library: Die Datei ist keine lesbare PDF oder ist zu stark beschädigt. (unable to find /Root dictionary)",
     "library: Die Datei ist keine lesbare PDF oder ist zu stark beschädigt. (unable to find /Root dictionary)"},
    {"RootThatIsThePageTree", bytes(with_root(one_page("/MediaBox [0 0 595 842]"), "2 0 R")),
     std::string("invalid: ") + NO_PAGES, std::string("invalid: ") + NO_PAGES, std::string("invalid: ") + NO_PAGES},
    // Positive, but no scale brings it to a cell: refused for sheets, by their analysis as by their run.
    {"BoxesOfSubnormalSize", bytes(one_page("/MediaBox [0 0 0." + std::string(323, '0') + "5 0." +
                                            std::string(323, '0') + "5]")),
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1, "pages 1, output 4"},
    {"BoxesWithNegativeCorners", bytes(one_page("/MediaBox [0 0 -595 -842]")), "pages 1", "pages 1, output 2",
     "pages 1, output 4"},
    {"BoxesOfWrongLength", bytes(one_page("/MediaBox [0 0 595] /CropBox [0 0 595 842 1]")), NO_FORMAT_ON_PAGE_1,
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    {"BoxesOfNonNumbers", bytes(one_page("/MediaBox [0 0 (breit) /hoch] /CropBox 7 /TrimBox (A4)")), NO_FORMAT_ON_PAGE_1,
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    {"WrongCropBoxBesideAGoodMediaBox", bytes(one_page("/MediaBox [0 0 595 842] /CropBox [0 0 (x) 842]")),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"Rotate45", bytes(one_page("/MediaBox [0 0 595 842] /Rotate 45")), "pages 1", "pages 1, output 2",
     "pages 1, output 4"},
    {"RotateMinus90", bytes(one_page("/MediaBox [0 0 595 842] /Rotate -90")), "pages 1", "pages 1, output 2",
     "pages 1, output 4"},
    {"Rotate450", bytes(one_page("/MediaBox [0 0 595 842] /Rotate 450")), "pages 1", "pages 1, output 2",
     "pages 1, output 4"},
    {"RotateHuge", bytes(one_page("/MediaBox [0 0 595 842] /Rotate " + E30)), "pages 1", "pages 1, output 2",
     "pages 1, output 4"},
    {"RotateText", bytes(one_page("/MediaBox [0 0 595 842] /Rotate (neunzig)")), "pages 1", "pages 1, output 2",
     "pages 1, output 4"},
    // An integer beyond 64 bits spoils the dictionary that holds it, as QPDF reads it: the page loses its box.
    {"RotateBeyondAnyInteger", bytes(one_page("/MediaBox [0 0 595 842] /Rotate 99999999999999999999999")),
     NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1, NO_FORMAT_ON_PAGE_1},
    // Names of an image, a font and a graphics state that no resource dictionary holds; in mode "sheets"
    // the page is also one of several streams, which are decoded and joined.
    {"MissingResources",
     bytes(raw_pdf({CATALOG, ONE_KID,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents [4 0 R 5 0 R]"
                    " /Resources << /XObject 6 0 R >> >>",
                    raw_stream("", "q /Im9 Do Q /GS9 gs"), raw_stream("", "BT /F9 12 Tf (fehlt) Tj ET"),
                    "<< /Im1 7 0 R >>"})),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"NestedForms", bytes(nested_forms(100)), "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"DeeplyNestedForms", bytes(nested_forms(20000)), "pages 1", TOO_DEEP, TOO_DEEP},
    {"PageTreeOfUsualDepth", bytes(deep_page_tree(20)), "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"DeepPageTree", bytes(deep_page_tree(50000)), TOO_DEEP, TOO_DEEP, TOO_DEEP},
    // Only mode "order" copies the fields with the page; the sheets take the widgets' appearances alone.
    {"DeepFieldHierarchy", bytes(deep_fields(60000)), "pages 1", "pages 1, output 2", TOO_DEEP},
    {"FieldParentLoop",
     bytes(raw_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /NeedAppearances true >> >>",
                    ONE_KID,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>",
                    PAGE_CONTENT,
                    "<< /Type /Annot /Subtype /Widget /Rect [10 10 100 40] /F 4 /Parent 6 0 R >>",
                    "<< /T (a) /FT /Tx /V (x) /DA (/Helv 12 Tf 0 g) /Kids [5 0 R] /Parent 7 0 R >>",
                    "<< /T (b) /Kids [6 0 R] /Parent 6 0 R >>"})),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    // The form's default resources go with the fields in mode "order", a page tree node among them.
    {"DefaultResourcesNameThePageTree",
     bytes(raw_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DR 6 0 R >> >>", ONE_KID,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>",
                    PAGE_CONTENT,
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /V (x) /Rect [10 10 100 40] /F 4 >>",
                    "<< /Font << /Helv 7 0 R >> /Pages 2 0 R >>",
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"FormDrawingItself",
     bytes(raw_pdf({CATALOG, ONE_KID,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                    " /Resources << /XObject << /X 5 0 R >> >> >>",
                    raw_stream("", "/X Do"),
                    raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                               " /Resources << /XObject << /X 5 0 R >> >>",
                               "/X Do")})),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    {"InformationIsThePageTree",
     bytes(raw_pdf({CATALOG, ONE_KID, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                    PAGE_CONTENT},
                   "/Info 2 0 R")),
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, EveryOperationEndsWithAResultOrAMessage)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    const Path input = c.make(dir);
    const std::string path = input.string();
    EXPECT_EQ(analysis(input), replace_all(c.analysis, "{input}", path));
    EXPECT_EQ(job(input, OutputMode::SHEETS, dir / "bogen"), replace_all(c.sheets, "{input}", path));
    EXPECT_EQ(job(input, OutputMode::ORDER, dir / "reihe"), replace_all(c.order, "{input}", path));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// ---- Bombs: a few kilobytes that inflate to gigabytes -------------------------------------------------

constexpr unsigned long long BOMB_SIZE = 4 * GIGABYTE;

// What a job or an analysis may take at its peak, whatever the input inflates to. AddressSanitizer
// keeps freed memory in quarantine and adds its shadow, so it gets more room.
constexpr long PEAK_LIMIT_KB = UNDER_ASAN ? 1024 * 1024 : 256 * 1024;

// [/FlateDecode /FlateDecode] data for prefix and then BOMB_SIZE zero bytes.
std::string bomb(const std::string& prefix = "")
{
    return deflated(zero_bomb(BOMB_SIZE, prefix));
}

const std::string BOMB_FILTER = "/Filter [/FlateDecode /FlateDecode]";

const std::string BOMB_PAGE = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>";

// The cross-reference stream bomb, no longer the last section: an update adds a small stream section
// whose /Prev leads to it.
std::string update_before_bomb()
{
    std::string text = xref_stream_pdf({CATALOG, ONE_KID, BOMB_PAGE, PAGE_CONTENT}, 0,
                                       [](const std::string& rows) { return bomb(rows); }, BOMB_FILTER);
    const std::size_t at = text.rfind("startxref\n");
    const std::string previous = text.substr(at + 10, text.find('\n', at + 10) - (at + 10));
    const std::size_t old_xref = std::stoul(previous);
    text.erase(at);
    const std::size_t xref = text.size();
    const std::string rows = xref_row(1, old_xref, 0) + xref_row(1, xref, 0);
    return text + "6 0 obj\n" +
           raw_stream("/Type /XRef /Size 7 /Index [5 2] /W [1 4 2] /Root 1 0 R /Prev " + previous, rows) +
           "\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A classic table whose trailer names the bomb as the cross-reference stream of a hybrid file.
std::string hybrid_with_bomb()
{
    std::string text = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (const std::string& object : {CATALOG, ONE_KID, BOMB_PAGE, PAGE_CONTENT}) {
        offsets.push_back(text.size());
        text += std::to_string(offsets.size()) + " 0 obj\n" + object + "\nendobj\n";
    }
    const std::size_t stream = text.size();
    text += "5 0 obj\n" +
            raw_stream("/Type /XRef /Size 6 /W [1 4 2] " + BOMB_FILTER, bomb(xref_row(1, offsets[0], 0))) +
            "\nendobj\n";
    const std::size_t xref = text.size();
    text += "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        text += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    return text + "trailer\n<< /Size 6 /Root 1 0 R /XRefStm " + std::to_string(stream) + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

struct BombCase {
    const char* name;
    std::function<std::string()> make;
    std::string analysis;
    std::string sheets;
    std::string order;
};

void PrintTo(const BombCase& c, std::ostream* out)
{
    *out << c.name;
}

const BombCase BOMBS[] = {
    {"Image",
     [] {
         return raw_pdf({CATALOG, ONE_KID,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                         " /Resources << /XObject << /I 5 0 R >> >> >>",
                         raw_stream("", "q 100 0 0 100 0 0 cm /I Do Q"),
                         raw_stream("/Type /XObject /Subtype /Image /Width 65536 /Height 16384 /BitsPerComponent 8"
                                    " /ColorSpace /DeviceRGB " + BOMB_FILTER,
                                    bomb())});
     },
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    // One content stream goes into the form as it is stored, still compressed.
    {"ContentStream",
     [] { return raw_pdf({CATALOG, ONE_KID, BOMB_PAGE, raw_stream(BOMB_FILTER, bomb("0 0 1 rg 0 0 50 50 re f\n"))}); },
     "pages 1", "pages 1, output 2", "pages 1, output 4"},
    // Several content streams are joined, so they must be decoded, up to a bound.
    {"OneOfSeveralContentStreams",
     [] {
         return raw_pdf({CATALOG, ONE_KID,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 5 0 R] >>",
                         raw_stream(BOMB_FILTER, bomb("0 0 1 rg 0 0 50 50 re f\n")), raw_stream("", "0 0 m")});
     },
     "pages 1", TOO_BIG, "pages 1, output 4"},
    // Printed form fields get their appearance filled in, which reads it whole.
    {"FieldAppearance",
     [] {
         return raw_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /NeedAppearances true"
                         " /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >> >>",
                         ONE_KID,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>",
                         PAGE_CONTENT,
                         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (feld) /V (Wert) /DA (/Helv 12 Tf 0 g)"
                         " /Rect [10 10 190 40] /F 4 /AP << /N 6 0 R >> >>",
                         raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 180 30] " + BOMB_FILTER,
                                    bomb("/Tx BMC EMC\n"))});
     },
     "pages 1", TOO_BIG, TOO_BIG},
    // QPDF reads an object stream whole when it needs an object of it.
    {"ObjectStream",
     [] {
         const std::string page = "3 0 " + BOMB_PAGE;
         return xref_stream_pdf({CATALOG, ONE_KID, "", PAGE_CONTENT,
                                 raw_stream("/Type /ObjStm /N 1 /First 4 " + BOMB_FILTER, bomb(page))},
                                5, [](const std::string& rows) { return rows; }, "");
     },
     TOO_BIG, TOO_BIG, TOO_BIG},
    // QPDF reads a cross-reference stream whole while it opens the file.
    {"CrossReferenceStream",
     [] {
         return xref_stream_pdf({CATALOG, ONE_KID, BOMB_PAGE, PAGE_CONTENT}, 0,
                                [](const std::string& rows) { return bomb(rows); }, BOMB_FILTER);
     },
     TOO_BIG, TOO_BIG, TOO_BIG},
    {"EarlierCrossReferenceStream", update_before_bomb, TOO_BIG, TOO_BIG, TOO_BIG},
    {"CrossReferenceStreamOfAHybridFile", hybrid_with_bomb, TOO_BIG, TOO_BIG, TOO_BIG},
};

class Bomb : public ::testing::TestWithParam<BombCase> {};

// Each operation runs in a child of its own, so that its peak memory is its own.
TEST_P(Bomb, IsNeverInflatedInFull)
{
    const BombCase& c = GetParam();
    TempDir dir;
    const Path input = file_with(dir, c.make());
    RecordProperty("input_bytes", std::to_string(std::filesystem::file_size(input)));
    const struct {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    } operations[] = {
        {"analysis", [&] { return analysis(input); }, c.analysis},
        {"sheets", [&] { return job(input, OutputMode::SHEETS, dir / "bogen"); }, c.sheets},
        {"order", [&] { return job(input, OutputMode::ORDER, dir / "reihe"); }, c.order},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.what);
        ChildProcess child(operation.run);
        const ChildProcess::Ending ending = child.wait();
        ASSERT_TRUE(ending.exited) << "ended by signal " << ending.code;
        EXPECT_EQ(ending.text, operation.expected);
        EXPECT_LT(ending.peak_rss_kb, PEAK_LIMIT_KB);
        std::cout << "[ figures  ] bomb " << c.name << ", " << operation.what << ": peak " << ending.peak_rss_kb / 1024
                  << " MB, " << ending.seconds << " s\n";
        RecordProperty(std::string(operation.what) + "_peak_kb", std::to_string(ending.peak_rss_kb));
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Bomb, ::testing::ValuesIn(BOMBS),
                         [](const ::testing::TestParamInfo<BombCase>& row) { return std::string(row.param.name); });

// The bombs above are real: what they inflate to, counted as it streams by.
TEST(BombFixture, InflatesToThePrefixAndTheZeros)
{
    const std::string prefix = "Anfang \xe4\xf6\xfc\xff";
    const unsigned long long size = 100ull << 20;
    std::string head;
    unsigned long long total = 0;
    bool only_zeros = true;
    Pl_Function sink("sink", nullptr, [&](unsigned char const* data, std::size_t len) {
        for (std::size_t i = 0; i < len; ++i, ++total) {
            if (total < prefix.size()) {
                head.push_back(static_cast<char>(data[i]));
            } else {
                only_zeros = only_zeros && data[i] == 0;
            }
        }
    });
    Pl_Flate outer("outer", &sink, Pl_Flate::a_inflate);
    Pl_Flate inner("inner", &outer, Pl_Flate::a_inflate);
    const std::string data = deflated(zero_bomb(size, prefix));
    inner.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    inner.finish();  // a wrong checksum would throw here
    EXPECT_EQ(head, prefix);
    EXPECT_EQ(total, prefix.size() + size);
    EXPECT_TRUE(only_zeros);
    EXPECT_LT(data.size(), size / 1000);
}

// A pre-check refuses only what exceeds its bound: an object stream that no page needs and that cannot
// be decoded is QPDF's to ignore, as QPDF alone does. A job may read any object, so every stream is
// checked, and the analysis checks as the job does: one that decodes beyond the bound is refused by both.
TEST(PreCheck, AnObjectStreamNoPageNeedsIsLeftToQpdfWhateverItsFault)
{
    const std::string unused = "5 0 << /Ungenutzt true >>";
    const struct {
        const char* name;
        std::string object_stream;
        bool beyond_bound;
    } cases[] = {
        {"predictor without columns",
         raw_stream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 0 >>",
                    deflated(unused)),
         false},
        {"predictor of absurd width",
         raw_stream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode"
                    " /DecodeParms << /Predictor 12 /Columns 2147483647 /Colors 64 /BitsPerComponent 16 >>",
                    deflated(unused)),
         true},
        {"data that is no deflate stream", raw_stream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", unused),
         false},
        {"unknown filter", raw_stream("/Type /ObjStm /N 1 /First 4 /Filter /Unbekannt", unused), false},
        {"no stream at all", "<< /Type /ObjStm /N 1 /First 4 >>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Path input = file_with(dir, xref_stream_pdf({CATALOG, ONE_KID, BOMB_PAGE, PAGE_CONTENT, "", c.object_stream},
                                                          6, [](const std::string& rows) { return rows; }, ""));
        QPDF alone;
        alone.setSuppressWarnings(true);
        alone.processFile(input.string().c_str());
        ASSERT_EQ(alone.getAllPages().size(), 1u) << "QPDF alone should show the page";
        EXPECT_EQ(analysis(input), c.beyond_bound ? TOO_BIG : "pages 1");
        EXPECT_EQ(job(input, OutputMode::SHEETS, dir / "bogen"), c.beyond_bound ? TOO_BIG : "pages 1, output 2");
        EXPECT_EQ(job(input, OutputMode::ORDER, dir / "reihe"), c.beyond_bound ? TOO_BIG : "pages 1, output 4");
    }
}

// ---- Unreadable files and long documents ------------------------------------------------------------

// root reads every file, so the check runs as an unprivileged user in a child of its own.
TEST(Unreadable, AFileWithoutReadPermissionGivesTheSystemsMessage)
{
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const Path input = dir / "geheim.pdf";
    testing::write_numbered_pdf(input, 4);
    std::filesystem::permissions(input, std::filesystem::perms::none);
    for (const char* name : {"bogen", "reihe"}) {
        std::filesystem::create_directory(dir / name);
        std::filesystem::permissions(dir / name, std::filesystem::perms::all);
    }
    const bool as_root = ::geteuid() == 0;
    ChildProcess child(
        [&] {
            std::string text = analysis(input) + "\n";
            for (const auto& [mode, name] :
                 {std::pair{OutputMode::SHEETS, "bogen"}, std::pair{OutputMode::ORDER, "reihe"}}) {
                text += outcome_of([&] {
                    create_booklet_pdf(input, dir / name / "aus.pdf", mode);
                    return std::string("written");
                });
                text += " (" + std::to_string(names_in(dir / name).size()) + " files)\n";
            }
            return text;
        },
        [&] {
            if (as_root) {
                testing::drop_root_privileges();
            }
        });
    const ChildProcess::Ending ending = child.wait();
    ASSERT_TRUE(ending.exited);
    const std::string refusal = "library: Keine Berechtigung, die Eingabe-PDF zu lesen. (Permission denied)";
    EXPECT_EQ(ending.text, refusal + "\n" + refusal + " (0 files)\n" + refusal + " (0 files)\n");
}

}  // namespace
}  // namespace bindorel::pdf
