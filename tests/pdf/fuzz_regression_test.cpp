// Inputs the fuzz targets found faults with, minimised, each run the way its target ran it. They must
// end with a result or a refusal, and an output that was written must be a PDF QPDF reads back.

#include "bindorel/pdf.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bindorel::pdf {
namespace {

using namespace std::string_literals;
using testing::page_count;
using testing::TempDir;
using testing::write_bytes;

struct Finding {
    const char* name;
    std::string bytes;  // what the fuzzer wrote to the input file
    std::string analysis;
    std::string job;  // with the variant that the input's last byte picks
};

void PrintTo(const Finding& f, std::ostream* out)
{
    *out << f.name;
}

// The booklet target's choice of run from the last byte: bit 0 mode "order", bit 1 signatures of
// 1 + (byte >> 2) % 3 sheets.
struct Variant {
    OutputMode mode;
    std::optional<int> sheets;
};

Variant variant_of(const std::string& bytes)
{
    const auto last = bytes.empty() ? 0u : static_cast<unsigned char>(bytes.back());
    return {(last & 1u) != 0 ? OutputMode::ORDER : OutputMode::SHEETS,
            (last & 2u) != 0 ? std::optional<int>(1 + static_cast<int>(last >> 2) % 3) : std::nullopt};
}

template <class Run>
std::string outcome_of(Run run)
{
    try {
        return run();
    } catch (const NotFoundError& error) {
        return std::string("not found: ") + error.what();
    } catch (const InvalidValueError& error) {
        return std::string("invalid: ") + error.what();
    } catch (const QPDFExc& error) {
        return std::string("library: ") + error.what();
    } catch (const std::exception& error) {
        return std::string("unexpected: ") + error.what();
    }
}

const Finding FINDINGS[] = {
    // A page inherits /Resources that is a page-tree node. QPDF 11.3 copied it as an uninitialised object,
    // and the output document crashed when it was dropped (booklet target, mode "order", signatures).
    {"InheritedResourcesAreAPageTreeNode",
     "\n"
     "10 0 obj<</Type/Pages >>\n"
     "1 0 obj<< /Pages 2 0 R>>\n"
     "2 0 obj<</Kids[4 0 R]>>\n"
     "3 0 obj<</CropBox[0 0 5\x00"
     "2]/Resources 10 0 R>>\n"
     "trailer<</Root 1 0 R>>\n"
     "4 0 obj<</Parent 3 0 R>>R\n"
     "+"s,
     "pages 1", "pages 1, output 4"},
    // A form field's /Parent is the page tree's root. QPDF 11.3 copies the fields above a widget one by
    // one, got an uninitialised object for the root and failed with its own English words, or, with more
    // damage around it, left the output document to crash when it was dropped (booklet target, mode
    // "order").
    {"AFieldsParentIsThePageTree",
     "%PDF-1.4\n"
     "1 0 obj<</Type/Catalog/Pages 2 0 R/AcroForm<</Fields[4 0 R]>>>>endobj\n"
     "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
     "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Annots[4 0 R]>>endobj\n"
     "4 0 obj<</Type/Annot/Subtype/Widget/FT/Tx/Rect[10 10 90 30]/P 3 0 R/Parent 2 0 R>>endobj\n"
     "trailer<</Root 1 0 R>>\n"
     "%"s,
     "pages 1", "pages 1, output 4"},
};

class FuzzFinding : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzFinding, EndsWithAResultOrARefusal)
{
    const Finding& f = GetParam();
    TempDir dir;
    const Path input = dir / "input.pdf";
    write_bytes(input, f.bytes);

    EXPECT_EQ(outcome_of([&] {
                  return "pages " + std::to_string(analyze_pdf(input, OutputMode::SHEETS, 3).input_pages());
              }),
              f.analysis);

    const Variant variant = variant_of(f.bytes);
    const Path output = dir / (variant.sheets ? "out-bindelagen" : "out.pdf");
    EXPECT_EQ(outcome_of([&] {
                  const BookletResult result =
                      create_booklet_pdf(input, output, variant.mode, {}, {}, variant.sheets);
                  int written = 0;
                  for (const Path& path : result.output_paths()) {
                      written += page_count(path);
                  }
                  return "pages " + std::to_string(result.input_pages()) + ", output " + std::to_string(written);
              }),
              f.job);
}

INSTANTIATE_TEST_SUITE_P(Findings, FuzzFinding, ::testing::ValuesIn(FINDINGS),
                         [](const ::testing::TestParamInfo<Finding>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace bindorel::pdf
