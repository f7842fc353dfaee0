// Writes seed PDFs for the fuzz targets into the folder given as the only argument: the kinds of PDFs the
// tests make, the same with plain (uncompressed) streams that the fuzzer can change token by token, and
// small hand-written files with the structures that go wrong in the wild.

#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using bindorel::pdf::Path;

// The same document with every stream stored uncompressed.
void save_plain(const Path& from, const Path& to)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(from.string().c_str());
    const std::string name = to.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.setStreamDataMode(qpdf_s_uncompress);
    writer.setDeterministicID(true);
    writer.write();
}

const char* const PAGE_TREE = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const char* const CATALOG = "<< /Type /Catalog /Pages 2 0 R >>";

}  // namespace

int main(int argc, char** argv)
{
    using namespace bindorel::testing;
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    const Path folder = argv[1];
    std::filesystem::create_directories(folder);

    write_numbered_pdf(folder / "one-page.pdf", 1);
    write_numbered_pdf(folder / "six-pages.pdf", 6);

    DocumentRecipe boxes = numbered_pages(3);
    boxes.pages[0].crop_box = Rect{0, 0, 0, 0};
    boxes.pages[0].trim_box = Rect{10, 10, 400, 600};
    boxes.pages[1].rotate = 90;
    boxes.pages[1].media_box = {0, 0, 842, 595};
    boxes.pages[2].crop_box = Rect{36, 36, 456, 631};
    write_pdf(folder / "boxes.pdf", boxes);

    DocumentRecipe inherited = numbered_pages(5);
    inherited.inherit_media_box = true;
    inherited.rotate_on_tree = 270;
    inherited.info = {{"/Title", "Heft"}, {"/Author", "Morvelan"}};
    write_pdf(folder / "inherited.pdf", inherited);

    DocumentRecipe owner_only = numbered_pages(2);
    owner_only.owner_password = "geheim";
    write_pdf(folder / "owner-password.pdf", owner_only);

    DocumentRecipe annotated = numbered_pages(2);
    annotated.pages[0].annotations.push_back({{100, 100, 300, 200}, "0 0 1 rg 0 0 200 100 re f"});
    annotated.pages[1].text_fields.push_back({{100, 600, 400, 650}, "name", "Morvelan"});
    annotated.pages[1].content_streams = {"q 1 0 0 rg", "0 0 100 100 re f Q"};
    annotated.pages[1].rotate_on_parent = 180;
    write_pdf(folder / "annotated.pdf", annotated);

    // Object streams and a cross-reference stream, as most current writers make them.
    write_many_pages_pdf(folder / "object-streams.pdf", 8);

    for (const char* name : {"six-pages", "boxes", "inherited", "annotated"}) {
        save_plain(folder / (std::string(name) + ".pdf"), folder / (std::string(name) + "-plain.pdf"));
    }

    // A page that draws a form that draws a form, and an image.
    write_bytes(folder / "nested-forms.pdf",
                raw_pdf({CATALOG, PAGE_TREE,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                         " /Resources << /XObject << /A 5 0 R /I 7 0 R >> >> >>",
                         raw_stream("", "q /A Do Q q 50 0 0 50 10 10 cm /I Do Q"),
                         raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]"
                                    " /Resources << /XObject << /B 6 0 R >> >>",
                                    "/B Do"),
                         raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 0 1 rg 0 0 100 100 re f"),
                         raw_stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8"
                                    " /ColorSpace /DeviceRGB /Filter /FlateDecode",
                                    deflated(std::string(48, '\x7f')))}));

    // A compressed content stream and a page tree whose kid points back at its own tree.
    write_bytes(folder / "tree-loop.pdf",
                raw_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Rotate 450 /Contents 4 0 R >>",
                         raw_stream("/Filter /FlateDecode", deflated("0 0 1 rg 0 0 50 50 re f\n"))}));

    // Boxes of every odd kind on one page.
    write_bytes(folder / "odd-boxes.pdf",
                raw_pdf({CATALOG, PAGE_TREE,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1e30 -5] /CropBox [0 0 (a) 1]"
                         " /TrimBox [600 800 0 0 7] /Rotate -90 /UserUnit 2 /Contents 4 0 R >>",
                         raw_stream("", "/Missing Do")}));

    // An outline item and the names of destinations in a plain object stream, a link that names one.
    const std::string item = "<< /Title (Kapitel) /Parent 5 0 R /Dest (kapitel) /Count 0 >>";
    const std::string names = "<< /Names [(kapitel) [9 0 R /XYZ 0 500 null]] >>";
    const std::string head = "6 0 8 " + std::to_string(item.size() + 1) + " ";
    write_bytes(folder / "outline-object-stream.pdf",
                xref_stream_pdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 8 0 R >> >>",
                                 "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                                 " /Annots [10 0 R] >>",
                                 raw_stream("", "0 0 1 rg 0 0 50 50 re f"),
                                 "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>", "",
                                 raw_stream("/Type /ObjStm /N 2 /First " + std::to_string(head.size()),
                                            head + item + " " + names),
                                 "", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
                                 "<< /Type /Annot /Subtype /Link /Rect [10 10 100 30] /Dest (kapitel) >>"},
                                7, [](const std::string& rows) { return rows; }, ""));
    return 0;
}
