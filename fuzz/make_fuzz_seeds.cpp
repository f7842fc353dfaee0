// Writes seed PDFs for the fuzz targets into the folder given as the only argument: the kinds of PDFs the
// tests make, the same with plain (uncompressed) streams that the fuzzer can change token by token, and
// small hand-written files with the structures that go wrong in the wild.

#include "support/pdf_fixtures.hpp"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using bindorel::pdf::Path;

// A PDF with a correct cross-reference table around the given object bodies (numbered from 1; object 1
// is the catalog).
std::string classic_pdf(const std::vector<std::string>& objects)
{
    std::string text = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = text.size();
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string digits = std::to_string(offset);
        text += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return text;
}

std::string stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string deflated(const std::string& data)
{
    Pl_Buffer buffer("deflated");
    Pl_Flate flate("deflate", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    flate.finish();
    std::unique_ptr<Buffer> bytes(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

void save(const Path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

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

    DocumentSpec boxes = numbered_pages(3);
    boxes.pages[0].crop_box = Rect{0, 0, 0, 0};
    boxes.pages[0].trim_box = Rect{10, 10, 400, 600};
    boxes.pages[1].rotate = 90;
    boxes.pages[1].media_box = {0, 0, 842, 595};
    boxes.pages[2].crop_box = Rect{36, 36, 456, 631};
    write_pdf(folder / "boxes.pdf", boxes);

    DocumentSpec inherited = numbered_pages(5);
    inherited.inherit_media_box = true;
    inherited.rotate_on_tree = 270;
    inherited.info = {{"/Title", "Heft"}, {"/Author", "Morvelan"}};
    write_pdf(folder / "inherited.pdf", inherited);

    DocumentSpec owner_only = numbered_pages(2);
    owner_only.owner_password = "geheim";
    write_pdf(folder / "owner-password.pdf", owner_only);

    DocumentSpec annotated = numbered_pages(2);
    annotated.pages[0].annotations.push_back({{100, 100, 300, 200}, "0 0 1 rg 0 0 200 100 re f"});
    annotated.pages[1].text_fields.push_back({{100, 600, 400, 650}, "name", "Morvelan"});
    annotated.pages[1].content_streams = {"q 1 0 0 rg", "0 0 100 100 re f Q"};
    annotated.pages[1].rotate_on_parent = 180;
    write_pdf(folder / "annotated.pdf", annotated);

    for (const char* name : {"six-pages", "boxes", "inherited", "annotated"}) {
        save_plain(folder / (std::string(name) + ".pdf"), folder / (std::string(name) + "-plain.pdf"));
    }

    // A page that draws a form that draws a form, and an image.
    save(folder / "nested-forms.pdf",
         classic_pdf({CATALOG, PAGE_TREE,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                      " /Resources << /XObject << /A 5 0 R /I 7 0 R >> >> >>",
                      stream("", "q /A Do Q q 50 0 0 50 10 10 cm /I Do Q"),
                      stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /B 6 0 R >> >>",
                             "/B Do"),
                      stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 0 1 rg 0 0 100 100 re f"),
                      stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8"
                             " /ColorSpace /DeviceRGB /Filter /FlateDecode",
                             deflated(std::string(48, '\x7f')))}));

    // A compressed content stream and a page tree whose kid points back at its own tree.
    save(folder / "tree-loop.pdf",
         classic_pdf({CATALOG, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Rotate 450 /Contents 4 0 R >>",
                      stream("/Filter /FlateDecode", deflated("0 0 1 rg 0 0 50 50 re f\n"))}));

    // Boxes of every odd kind on one page.
    save(folder / "odd-boxes.pdf",
         classic_pdf({CATALOG, PAGE_TREE,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1e30 -5] /CropBox [0 0 (a) 1]"
                      " /TrimBox [600 800 0 0 7] /Rotate -90 /UserUnit 2 /Contents 4 0 R >>",
                      stream("", "/Missing Do")}));
    return 0;
}
