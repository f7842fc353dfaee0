// Opening, checking and measuring input PDFs; the plan of analyze_pdf.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/input_file.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/recipes.hpp"

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <regex>

namespace bindorel::pdf {

// GoogleTest finds this printer by argument-dependent lookup, which does not see into an unnamed
// namespace, so it has to stand before the one below.
void PrintTo(const Box& box, std::ostream* out)
{
    *out << "[" << box.left << " " << box.bottom << " " << box.right << " " << box.top << "]";
}

namespace {

using testing::DocumentRecipe;
using testing::numbered_pages;
using testing::PageRecipe;
using testing::Rect;
using testing::TempDir;
using testing::write_numbered_pdf;
using testing::write_pdf;

// The texts are compared in full, so a reworded message has to be changed here as well. NO_FORMAT
// is the one that also occurs with a suffix: analyze_pdf adds the page number to it.
constexpr const char* NOT_FOUND = "Die Eingabe-PDF wurde nicht gefunden.";
constexpr const char* ENCRYPTED = "Verschlüsselte PDFs werden nicht unterstützt.";
constexpr const char* NO_PAGES = "Die PDF enthält keine Seiten.";
constexpr const char* BAD_SHEETS = "Blätter pro Bindelage müssen mindestens 1 sein.";
constexpr const char* NO_FORMAT = "Eine PDF-Seite hat kein gültiges Seitenformat.";

// Runs call and expects it to throw exactly an Error with this message.
template <class Error>
void expect_refusal(const std::function<void()>& call, const std::string& message)
{
    // An exception of an unrelated type is not caught here. It leaves the function, and GoogleTest
    // ends the calling test as failed, so the refusals after it are not tried.
    try {
        call();
        ADD_FAILURE() << "expected the refusal \"" << message << "\"";
    } catch (const Error& error) {
        // One side is a std::string, so the characters are compared and not two pointers.
        EXPECT_EQ(error.what(), message);
    }
}

// The numbers of each Rect run left, bottom, right, top. A box or rotation left out stays unset in
// the recipe, which the tests use to reach the default for a missing entry.
PageRecipe boxes(const Rect& media, std::optional<Rect> crop = std::nullopt, std::optional<Rect> trim = std::nullopt,
                std::optional<int> rotate = std::nullopt)
{
    PageRecipe page;
    page.media_box = media;
    page.crop_box = crop;
    page.trim_box = trim;
    page.rotate = rotate;
    return page;
}

// GoogleTest builds a new fixture object for each test, so every test works in its own dir and two
// tests may use the same file name.
class InputTest : public ::testing::Test {
protected:
    TempDir dir;

    Path write(const std::string& name, const DocumentRecipe& recipe)
    {
        const Path path = dir / name;
        write_pdf(path, recipe);
        return path;
    }
};

TEST_F(InputTest, RefusesInTheOrderOfTheChecks)
{
    // This file is never created. Each bad argument below is therefore paired with a second reason
    // to refuse, and the error that arrives shows which check ran first.
    const Path missing = dir / "fehlt.pdf";
    // A bad mode comes before bad sheets, bad sheets before a missing file.
    EXPECT_THROW(analyze_pdf(missing, std::string_view("Sheets"), 0), InvalidValueError);
    expect_refusal<InvalidValueError>([&] { analyze_pdf(missing, OutputMode::SHEETS, 0); }, BAD_SHEETS);
    // A negative count is refused like zero, and also in order mode, although the plan for that
    // mode reports no sheets per signature.
    expect_refusal<InvalidValueError>([&] { analyze_pdf(missing, std::string_view("order"), -2); }, BAD_SHEETS);
    expect_refusal<NotFoundError>([&] { analyze_pdf(missing); }, NOT_FOUND);

    // Encryption is found before the empty page tree.
    DocumentRecipe locked_and_empty = numbered_pages(0);
    // The file is both encrypted and without pages. Both refusals are an InvalidValueError, so
    // only the message tells which check came first.
    locked_and_empty.user_password = "geheim";
    const Path locked = write("leer-verschluesselt.pdf", locked_and_empty);
    expect_refusal<InvalidValueError>([&] { analyze_pdf(locked); }, ENCRYPTED);

    const Path empty = write("leer.pdf", numbered_pages(0));
    expect_refusal<InvalidValueError>([&] { analyze_pdf(empty); }, NO_PAGES);
    expect_refusal<InvalidValueError>([&] { analyze_pdf(empty, OutputMode::ORDER, 3); }, NO_PAGES);
}

TEST_F(InputTest, OnlyAnExistingRegularFileIsFound)
{
    const Path pdf = dir / "heft.pdf";
    write_numbered_pdf(pdf, 3);
    std::filesystem::create_directory(dir / "ordner.pdf");
    // The first argument is the target and the second the new link: verweis.pdf leads to the real
    // file, ins-leere.pdf to a name that does not exist.
    std::filesystem::create_symlink(pdf, dir / "verweis.pdf");
    std::filesystem::create_symlink(dir / "weg.pdf", dir / "ins-leere.pdf");

    // An empty path, a missing name, a directory and a dangling link all have to end in the same
    // refusal, not in an error from the library.
    for (const Path& path : {Path(), dir / "fehlt.pdf", dir / "ordner.pdf", dir / "ins-leere.pdf"}) {
        SCOPED_TRACE(path.string());
        expect_refusal<NotFoundError>([&] { _read_pdf(path); }, NOT_FOUND);
    }
    // A link is followed to its target, so the three pages of heft.pdf are counted.
    EXPECT_EQ(analyze_pdf(dir / "verweis.pdf").input_pages(), 3);
}

TEST_F(InputTest, LibraryFailuresAreWordedInGermanWithTheLibrarysTextAndTheirCause)
{
    // The bodies refer to each other by their place in the list given to raw_pdf: the catalog is
    // object 1, the page tree object 2, the page object 3. Another order would break the
    // references.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string one_kid = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const std::string sound = testing::raw_pdf({catalog, one_kid, page});
    // Everything up to the last startxref is kept, and only the offset behind it is replaced by a
    // number too large for 64 bits. The objects themselves stay sound.
    std::string huge_offset = sound.substr(0, sound.rfind("startxref")) + "startxref\n99999999999999999999999\n%%EOF\n";

    const struct {
        const char* name;
        std::string bytes;
        // The expected text after every "offset" and its digits have been reduced to "offset N".
        std::string message;
        int qpdf_error_code;  // of the nested QPDFExc; -1: another cause
    } cases[] = {
        {"not a PDF", "Dies ist keine PDF-Datei.\n",
         "Die Datei ist keine PDF. (unable to find trailer dictionary while recovering damaged file)", qpdf_e_damaged_pdf},
        {"truncated", sound.substr(0, 40),
         "Die Datei ist keine lesbare PDF oder ist zu stark beschädigt. (unable to find trailer dictionary while "
         "recovering damaged file)",
         qpdf_e_damaged_pdf},
        {"page-tree loop",
         testing::raw_pdf({catalog, one_kid, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"}),
         "Das Seitenverzeichnis der PDF ist fehlerhaft. (object 3 0: Loop detected in /Pages structure "
         "(getAllPages))",
         qpdf_e_pages},
        {"huge number", huge_offset,
         "Die PDF enthält eine Zahl außerhalb des lesbaren Bereichs. (overflow/underflow converting "
         "99999999999999999999999 to 64-bit integer)",
         -1},
        {"broken encryption dictionary", testing::raw_pdf({catalog, one_kid, page}, "/Encrypt 42 /ID [<00> <00>]"),
         "Die Verschlüsselungsangaben der PDF sind fehlerhaft. (trailer, offset N: /Encrypt in trailer dictionary "
         "is not a dictionary)",
         qpdf_e_damaged_pdf},
        {"unknown encryption",
         testing::raw_pdf({catalog, one_kid, page, "<< /Filter /Fremd /V 2 /R 3 >>"}, "/Encrypt 4 0 R /ID [<00> <00>]"),
         "Die PDF nutzt eine Verschlüsselung oder Technik, die nicht unterstützt wird. (encryption dictionary, offset "
         "N: unsupported encryption filter)",
         qpdf_e_unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, so a message that quoted the path would be noticed
        // below.
        const Path path = dir / (std::string(c.name) + ".pdf");
        testing::write_bytes(path, c.bytes);
        // Where in the file QPDF met the fault depends on the fixture's bytes, not on the wording.
        const auto worded = [](const std::exception& error) {
            // For example, "trailer, offset 215:" becomes "trailer, offset N:", while numbers
            // elsewhere, such as "object 3 0", are still compared.
            return std::regex_replace(error.what(), std::regex("offset [0-9]+"), "offset N");
        };
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        // The exception is parked here so that both captures are ended whether or not the call
        // throws. GoogleTest allows one capture per stream at a time, and one left open would
        // break the next case.
        std::exception_ptr failure;
        try {
            analyze_pdf(path);
        } catch (...) {
            failure = std::current_exception();
        }
        // QPDF writes its warnings to the error stream unless told not to, so empty output shows
        // that the engine keeps it quiet even for damaged files.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        try {
            // The pointer is null when analyze_pdf returned normally. Rethrowing a null pointer is
            // undefined, so that case goes on to the failure below.
            if (failure) {
                std::rethrow_exception(failure);
            }
            ADD_FAILURE() << "the file was read";
        } catch (const LibraryError& error) {
            EXPECT_EQ(worded(error), c.message);
            EXPECT_EQ(std::string(error.what()).find(path.string()), std::string::npos) << "the path is named";
            try {
                // This throws the attached cause into the inner handlers. Without a cause it
                // simply returns, and the next line records the failure.
                std::rethrow_if_nested(error);
                ADD_FAILURE() << "no cause attached";
            } catch (const QPDFExc& cause) {
                // No QPDF error code is -1, so a QPDFExc in the "huge number" case fails here. The
                // handler below does the reverse and fails a range_error in every other case.
                EXPECT_EQ(cause.getErrorCode(), c.qpdf_error_code);
            } catch (const std::range_error&) {
                EXPECT_EQ(c.qpdf_error_code, -1);
            }
        }
        // A job words it the same way.
        try {
            // The job gets the same damaged file, and only its wording is compared, since output
            // and cause were checked on the analysis above.
            create_booklet_pdf(path, dir / "aus.pdf");
            ADD_FAILURE() << "the job ran";
        } catch (const LibraryError& error) {
            EXPECT_EQ(worded(error), c.message);
        }
    }
}

TEST_F(InputTest, DamagedFileIsRecoveredWithoutAWord)
{
    const Path damaged = dir / "beschaedigt.pdf";
    testing::write_damaged_pdf(damaged, 7);

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Both ways of opening the file run inside one capture, so neither may print anything about
    // the repair.
    const BookletResult plan = analyze_pdf(damaged);
    std::unique_ptr<QPDF> document = _read_pdf(damaged);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(plan.input_pages(), 7);
    // The warnings are collected in the document though nothing was printed. Without this check a
    // fixture that needs no repair would pass unnoticed and prove nothing.
    EXPECT_TRUE(document->anyWarnings()) << "the fixture should need a repair";
}

TEST_F(InputTest, EncryptionIsRefusedUnlessTheEmptyPasswordOpensAPrintableFile)
{
    struct Case {
        const char* name;
        // Without a user password the file opens with the empty one. The owner password then
        // matters only through the rights it sets, here allow_print.
        std::optional<std::string> user;
        std::optional<std::string> owner;
        bool allow_print;
        bool opens;
    };
    const Case cases[] = {
        {"user-password", "geheim", "besitzer", true, false},
        {"owner-only", std::nullopt, "besitzer", true, true},
        {"owner-only-no-print", std::nullopt, "besitzer", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRecipe recipe = numbered_pages(5);
        recipe.user_password = c.user;
        recipe.owner_password = c.owner;
        recipe.allow_print = c.allow_print;
        const Path path = write(std::string(c.name) + ".pdf", recipe);
        // The two refused cases are told apart by allow_print: "user-password" allows printing and
        // fails on the password, "owner-only-no-print" opens but fails on its rights.
        if (c.opens) {
            EXPECT_EQ(analyze_pdf(path).input_pages(), 5);
        } else {
            // A file that opens without a password, but whose owner forbids printing, is told apart.
            expect_refusal<InvalidValueError>([&] { _read_pdf(path); },
                                              c.allow_print ? ENCRYPTED
                                                            : "Die PDF ist geschützt: ihre Rechte erlauben kein Drucken.");
        }
    }
}

TEST_F(InputTest, AWrongPasswordKeepsTheLibraryErrorAsTheCause)
{
    DocumentRecipe recipe = numbered_pages(1);
    recipe.user_password = "geheim";
    const Path path = write("geheim.pdf", recipe);
    try {
        _read_pdf(path);
        FAIL() << "an encrypted file was opened";
    } catch (const InvalidValueError& error) {
        // Both sides are C strings here, so STREQ is needed; EXPECT_EQ would compare their
        // addresses.
        EXPECT_STREQ(error.what(), ENCRYPTED);
        try {
            std::rethrow_if_nested(error);
            FAIL() << "no cause attached";
        } catch (const QPDFExc& cause) {
            // The code shows that the refusal stems from QPDF rejecting the password, and that the
            // original exception was nested and not replaced.
            EXPECT_EQ(cause.getErrorCode(), qpdf_e_password);
        }
    }
}

TEST_F(InputTest, PlansTheDocument)
{
    const Path path = dir / "Heft.pdf";
    // Four pages fit on a sheet, so five sheets hold 20 pages: 1 to 20, 21 to 40 and 41 to 45. The
    // last five pages are padded to 8, which gives 3 blanks, 5 + 5 + 2 = 12 sheets and 24 printed
    // sides.
    write_numbered_pdf(path, 45);

    const BookletResult split = analyze_pdf(path, OutputMode::SHEETS, 5);
    // The same plan is built from the page count alone, so the file contributes nothing to the
    // result but its 45 pages.
    EXPECT_EQ(split, _summarize_result(OutputMode::SHEETS, 5, _build_signature_infos(45, OutputMode::SHEETS, 5)));
    EXPECT_EQ(split.input_pages(), 45);
    EXPECT_EQ(split.padded_pages(), 48);
    EXPECT_EQ(split.blanks_added(), 3);
    EXPECT_EQ(split.sheets(), 12);
    EXPECT_EQ(split.output_pages(), 24);
    EXPECT_EQ(split.signature_count(), 3);
    EXPECT_EQ(split.sheets_per_signature(), 5);
    ASSERT_EQ(split.signatures().size(), 3u);
    EXPECT_EQ(split.signatures()[2].first_page(), 41);
    EXPECT_EQ(split.signatures()[2].blanks_added(), 3);
    // Analysis plans without writing, so no signature has an output path, and the result names
    // neither output files nor a print plan.
    for (const SignatureInfo& signature : split.signatures()) {
        EXPECT_FALSE(signature.output_path());
    }
    EXPECT_TRUE(split.output_paths().empty());
    EXPECT_FALSE(split.print_plan_path());

    // Order mode gives one output page for each padded page, so 48 and not 24, in a single
    // signature without a sheet count.
    const BookletResult order = analyze_pdf(path, std::string_view("order"));
    EXPECT_EQ(order.mode(), OutputMode::ORDER);
    EXPECT_EQ(order.output_pages(), 48);
    EXPECT_EQ(order.signature_count(), 1);
    EXPECT_FALSE(order.sheets_per_signature());
    EXPECT_EQ(analyze_pdf(path).mode(), OutputMode::SHEETS);
}

// The page of a one-page document written from recipe, and that document.
struct OnePage {
    // The page is only a handle into this document and must not outlive it. Members are destroyed
    // in reverse order, so the page goes first.
    std::unique_ptr<QPDF> document;
    QPDFPageObjectHelper page;
};

OnePage open_page(const Path& path, const PageRecipe& page_recipe, bool inherit_media_box = false)
{
    DocumentRecipe recipe;
    recipe.pages = {page_recipe};
    recipe.inherit_media_box = inherit_media_box;
    write_pdf(path, recipe);
    // _read_pdf does not check the boxes, so a page that analyze_pdf refuses can still be opened
    // and examined here.
    std::unique_ptr<QPDF> document = _read_pdf(path);
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(*document).getAllPages().at(0);
    // Moving the pointer leaves the QPDF object where it is, so the page handle stays valid.
    return {std::move(document), page};
}

TEST_F(InputTest, VisibleBoxIsTheFirstUsableOfCropTrimAndMediaBox)
{
    struct Case {
        const char* name;
        PageRecipe page;
        Box visible;
    };
    // A box is clipped to the media box before it is judged: crop 100 200 800 1000 in media 0 0
    // 595 842 leaves 100 200 595 842. Crop 595 0 700 842 keeps no width and drops out; a missing
    // trim box equals the crop box and drops out too, so the media box is used.
    const Case cases[] = {
        {"media box only", boxes({0, 0, 595, 842}), {0, 0, 595, 842}},
        {"crop box wins over a smaller trim box",
         boxes({0, 0, 595, 842}, Rect{20, 20, 500, 800}, Rect{30, 30, 100, 100}),
         {20, 20, 500, 800}},
        {"empty crop box, own trim box",
         boxes({0, 0, 595, 842}, Rect{0, 0, 0, 0}, Rect{10, 10, 400, 600}),
         {10, 10, 400, 600}},
        {"crop box without width, trim box defaults to it",
         boxes({0, 0, 595, 842}, Rect{0, 0, 0, 842}),
         {0, 0, 595, 842}},
        {"rotation plays no part", boxes({0, 0, 842, 595}, std::nullopt, std::nullopt, 90), {0, 0, 842, 595}},
        {"corners in the other order", boxes({595, 842, 0, 0}), {0, 0, 595, 842}},
        {"box away from the origin", boxes({-50, 100, 350, 700}), {-50, 100, 350, 700}},
        {"crop box beyond the media box is clipped to it",
         boxes({0, 0, 595, 842}, Rect{-300, -300, 1684, 2384}),
         {0, 0, 595, 842}},
        {"crop box partly beyond the media box", boxes({0, 0, 595, 842}, Rect{100, 200, 800, 1000}),
         {100, 200, 595, 842}},
        {"trim box clipped to the media box", boxes({0, 0, 595, 842}, Rect{0, 0, 0, 0}, Rect{-10, 50, 400, 900}),
         {0, 50, 400, 842}},
        {"crop box outside the media box, own trim box",
         boxes({0, 0, 595, 842}, Rect{1000, 1000, 1200, 1200}, Rect{10, 10, 400, 600}),
         {10, 10, 400, 600}},
        {"crop box outside the media box, trim box defaults to it",
         boxes({0, 0, 595, 842}, Rect{1000, 1000, 1200, 1200}),
         {0, 0, 595, 842}},
        {"crop box touching the media box only along an edge", boxes({0, 0, 595, 842}, Rect{595, 0, 700, 842}),
         {0, 0, 595, 842}},
        {"unusable media box: the crop box as it is",
         boxes({0, 0, 0, 0}, Rect{-300, -300, 1684, 2384}),
         {-300, -300, 1684, 2384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case. The document of the case before has gone out
        // of scope by then, so nothing still reads from it.
        OnePage one = open_page(dir / "box.pdf", c.page);
        EXPECT_EQ(_visible_box(one.page), c.visible);
        // The size follows the box as stored: the page rotated by 90 degrees stays 842 wide and
        // 595 high.
        const auto [width, height] = _page_size(one.page);
        EXPECT_EQ(width, c.visible.width());
        EXPECT_EQ(height, c.visible.height());
    }

    // Index 2 is the case with the empty crop box and its own trim box 10 10 400 600, hence 390 by
    // 590. Inserting a case before it would shift the index.
    OnePage trimmed = open_page(dir / "trim.pdf", cases[2].page);
    EXPECT_EQ(_page_size(trimmed.page), std::make_pair(390.0, 590.0));
}

TEST_F(InputTest, InheritedBoxIsReadWithoutWritingIntoThePage)
{
    // The last argument puts the media box on the page tree node instead of the page, so the page
    // has no box of its own.
    OnePage one = open_page(dir / "geerbt.pdf", boxes({0, 0, 420, 595}), true);
    EXPECT_EQ(_visible_box(one.page), (Box{0, 0, 420, 595}));
    // This runs after the lookup on purpose: an inherited or defaulted box that had been copied
    // into the page would show up as a key.
    for (const char* key : {"/MediaBox", "/CropBox", "/TrimBox"}) {
        EXPECT_FALSE(one.page.getObjectHandle().hasKey(key)) << key;
    }
}

// The engine's own lookup of page attributes stands in for QPDF's getAttribute: both must find the same
// value, on well-formed trees and on damaged ones.
TEST(PageAttribute, FindsWhatQpdfFinds)
{
    struct Case {
        const char* name;
        const char* page;    // the page dictionary; 1 0 R and 2 0 R are the nodes below
        const char* parent;  // 1 0 R
        const char* root;    // 2 0 R
    };
    // The looping cases must end as well as agree: node 1 names node 2 as its parent and node 2
    // names node 1, so a climb that did not remember its nodes would never stop.
    const Case cases[] = {
        {"own values", "<< /MediaBox [0 0 1 1] /CropBox [0 0 2 2] /Rotate 90 /TrimBox [1 1 2 2] /Parent 1 0 R >>",
         "<< /MediaBox [0 0 9 9] /Rotate 180 /Parent 2 0 R >>", "<< >>"},
        {"inherited from the root", "<< /Parent 1 0 R >>", "<< /Parent 2 0 R >>",
         "<< /MediaBox [0 0 5 5] /CropBox [1 1 4 4] /Rotate 270 /TrimBox [1 1 3 3] /Resources << >> >>"},
        {"the nearest node wins", "<< /Parent 1 0 R >>", "<< /Rotate 90 /Parent 2 0 R >>",
         "<< /Rotate 180 /MediaBox [0 0 5 5] >>"},
        {"an own null inherits", "<< /Rotate null /MediaBox null /Parent 1 0 R >>", "<< /Rotate 90 /Parent 2 0 R >>",
         "<< /MediaBox [0 0 5 5] >>"},
        {"parents in a loop", "<< /Parent 1 0 R >>", "<< /Parent 2 0 R >>", "<< /Parent 1 0 R >>"},
        {"a loop back to the page's node with the value", "<< /Parent 1 0 R >>",
         "<< /Parent 2 0 R /MediaBox [0 0 7 7] >>", "<< /Parent 1 0 R /Rotate 90 >>"},
        {"a parent that is no dictionary", "<< /Parent 1 0 R >>", "<< /Parent [2 0 R] /Rotate 90 >>",
         "<< /Rotate 180 >>"},
        {"no parent", "<< /MediaBox [0 0 3 3] >>", "<< /Rotate 90 >>", "<< >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPDF pdf;
        pdf.emptyPDF();
        // Object numbers 1 and 2 are the empty document's catalog and page tree: replaced by the nodes.
        pdf.replaceObject(QPDFObjGen(1, 0), QPDFObjectHandle::parse(&pdf, c.parent));
        pdf.replaceObject(QPDFObjGen(2, 0), QPDFObjectHandle::parse(&pdf, c.root));
        // Parsing needs the document as context, since the text contains references such as 1 0 R
        // that cannot be resolved without one.
        QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, c.page));
        // /TrimBox and /Parent are not inheritable, so a trim box on the root must not be found
        // from the page. /Absent covers a key that no node has.
        for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources", "/TrimBox", "/Parent", "/Absent"}) {
            SCOPED_TRACE(key);
            // With false, QPDF only looks the value up and does not copy a shared one into the
            // page, so the second lookup sees the same tree.
            QPDFObjectHandle expected = QPDFPageObjectHelper(page).getAttribute(key, false);
            QPDFObjectHandle found = _page_attribute(page, key);
            // The written forms are compared: a value missing on both sides is "null" twice, and a
            // reference is compared as such.
            EXPECT_EQ(found.unparse(), expected.unparse());
        }
    }
}

TEST(Rectangle, IsFourNumbersInOrder)
{
    struct Case {
        const char* name;
        const char* array;
        std::optional<Box> expected;
    };
    // Swapped corners are put in order, so [3 4 1 2] reads as 1 2 3 4. A wrong count, a non-number
    // or something other than an array gives no box at all.
    const Case cases[] = {
        {"in order", "[1 2 3 4]", Box{1, 2, 3, 4}},
        {"corners swapped", "[3 4 1 2]", Box{1, 2, 3, 4}},
        {"reals", "[0.5 -2 3.25 4]", Box{0.5, -2, 3.25, 4}},
        {"three numbers", "[1 2 3]", std::nullopt},
        {"five numbers", "[1 2 3 4 5]", std::nullopt},
        {"a name among them", "[1 2 /X 4]", std::nullopt},
        {"no array", "<< /Rect [1 2 3 4] >>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Box> read = _rectangle(QPDFObjectHandle::parse(c.array));
        // The assertion ends the test on a mismatch, so the expected box is known to exist when it
        // is dereferenced below.
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(*read, *c.expected);
        }
    }
}

// The engine's file source against QPDF's own, step by step on one file: three windows long, with line
// ends around the window's edges and at the end, read in pieces smaller and larger than a window, at
// and past the end, with seeks from every origin, failed ones among them.
TEST_F(InputTest, TheFileReadsAsQpdfsOwnSourceReadsIt)
{
    constexpr std::size_t WINDOW = 64 * 1024;
    // The fixed seed repeats the same bytes and steps in every run, so the step number in a
    // failure message is enough to find it again.
    std::mt19937 random(20261221);
    std::string bytes(3 * WINDOW + 1234, '\0');
    for (char& byte : bytes) {
        // Two rolls in sixteen give a line end, about one in every eight bytes; the others give
        // the letters c to p.
        const unsigned roll = random() % 16;
        byte = roll == 0 ? '\r' : roll == 1 ? '\n' : static_cast<char>('a' + roll);
    }
    // The bytes land at 65534 to 65538, so the first \r is the last byte of window one and its \n
    // the first of window two.
    bytes.replace(WINDOW - 2, 5, "x\r\n\r\n");
    // One \n lies before the second edge and two after it, so a run of line ends has to be
    // followed into the next window.
    bytes.replace(2 * WINDOW - 1, 3, "\n\n\n");
    bytes.replace(bytes.size() - 3, 3, "z\r\n");
    const Path path = dir / "fenster.bin";
    testing::write_bytes(path, bytes);

    FileInputSource qpdfs(path.c_str());
    const std::shared_ptr<InputSource> ours = _input_file(path.string());
    const long long size = static_cast<long long>(bytes.size());
    // The longest read, 150000 bytes, spans more than two windows and still fits the buffers of
    // 200000.
    const std::size_t lengths[] = {0, 1, 2, 7, 100, 4096, WINDOW - 1, WINDOW, WINDOW + 1, 150000};
    std::vector<char> theirs_read(200000);
    std::vector<char> ours_read(200000);
    char last_read = 0;  // only the character just read may be unread
    bool may_unread = false;
    // Both sources take every step together and are compared after it, so the first difference
    // stops the test where it arises.
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " at " + std::to_string(qpdfs.tell()));
        // Of the eight values, 0 and 1 seek, 2 to 5 read, 6 takes back a character and 7 skips to
        // the next line. A 6 with nothing to take back skips a line too.
        const unsigned what = random() % 8;
        if (what == 0 || what == 1) {
            const int whence = what == 0 ? SEEK_SET : (random() % 2 ? SEEK_CUR : SEEK_END);
            // From the start the offsets run from -20 to 179 past the end, from the end back to 19
            // bytes before the start, and from the current place 80000 either way. So some seeks
            // fail and some land past the end.
            const long long offset = whence == SEEK_SET   ? static_cast<long long>(random() % (size + 200)) - 20
                                     : whence == SEEK_END ? -static_cast<long long>(random() % (size + 20))
                                                          : static_cast<long long>(random() % 160000) - 80000;
            // Each seek has its own handler, so a failure in one source does not keep the other
            // from trying. The position check at the end of the step then covers failed seeks too.
            bool theirs_failed = false;
            bool ours_failed = false;
            try {
                qpdfs.seek(offset, whence);
            } catch (const QPDFSystemError&) {
                theirs_failed = true;
            }
            try {
                ours->seek(offset, whence);
            } catch (const QPDFSystemError&) {
                ours_failed = true;
            }
            ASSERT_EQ(ours_failed, theirs_failed) << offset << " from " << whence;
            may_unread = false;
        } else if (what <= 5) {
            const std::size_t length = lengths[random() % std::size(lengths)];
            const std::size_t theirs_got = qpdfs.read(theirs_read.data(), length);
            const std::size_t ours_got = ours->read(ours_read.data(), length);
            ASSERT_EQ(ours_got, theirs_got) << "reading " << length;
            ASSERT_EQ(std::string(ours_read.data(), ours_got), std::string(theirs_read.data(), theirs_got));
            // Besides the bytes, both must report the same offset for where the last read began.
            ASSERT_EQ(ours->getLastOffset(), qpdfs.getLastOffset());
            may_unread = ours_got > 0;
            // Nothing may have been read at the end of the file; the index ours_got - 1 would then
            // wrap around.
            last_read = may_unread ? ours_read[ours_got - 1] : 0;
        } else if (what == 6 && may_unread) {
            qpdfs.unreadCh(last_read);
            ours->unreadCh(last_read);
            may_unread = false;
        } else {
            // The call returns the offset of the next line end and moves past the whole run of \r
            // and \n, so both the result and the position below have to match.
            ASSERT_EQ(ours->findAndSkipNextEOL(), qpdfs.findAndSkipNextEOL());
            may_unread = false;
        }
        ASSERT_EQ(ours->tell(), qpdfs.tell());
    }

    // A file that is not there fails as QPDF's does.
    EXPECT_THROW(_input_file((dir / "fehlt.pdf").string()), QPDFSystemError);
    EXPECT_THROW(FileInputSource((dir / "fehlt.pdf").c_str()), QPDFSystemError);
}

TEST_F(InputTest, PageWithoutUsableBoxIsRefusedWithItsNumberWhenTheInputIsOpened)
{
    // The media box has no area, the crop box has height but no width, and the missing trim box
    // falls back to the crop box, so no usable box remains.
    const PageRecipe broken = boxes({0, 0, 0, 0}, Rect{10, 10, 10, 500});
    OnePage one = open_page(dir / "kaputt.pdf", broken);
    expect_refusal<InvalidValueError>([&] { _visible_box(one.page); }, NO_FORMAT);
    expect_refusal<InvalidValueError>([&] { _page_size(one.page); }, NO_FORMAT);
    // The box functions see a page without its place in the file and give the bare message; the
    // analysis adds the number, counted from 1.
    expect_refusal<InvalidValueError>([&] { analyze_pdf(dir / "kaputt.pdf"); }, std::string(NO_FORMAT) + " (Seite 1)");
}

}  // namespace
}  // namespace bindorel::pdf
