#include "support/pdf_fixtures.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <stdexcept>

namespace bindorel::testing {
namespace {

QPDFObjectHandle rect_array(const Rect& r)
{
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(r[0], 4), QPDFObjectHandle::newReal(r[1], 4),
        QPDFObjectHandle::newReal(r[2], 4), QPDFObjectHandle::newReal(r[3], 4)});
}

}  // namespace

DocumentSpec numbered_pages(int count)
{
    DocumentSpec spec;
    spec.pages.resize(static_cast<std::size_t>(count));
    return spec;
}

void write_pdf(const pdf::Path& path, const DocumentSpec& spec)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFPageDocumentHelper pages(pdf);

    int number = 0;
    for (const PageSpec& page_spec : spec.pages) {
        ++number;
        std::string content = page_spec.content;
        if (content.empty()) {
            content = "BT /F1 36 Tf 72 72 Td (Seite " + std::to_string(number) + ") Tj ET\n";
        }
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        if (!spec.inherit_media_box) {
            page.replaceKey("/MediaBox", rect_array(page_spec.media_box));
        }
        if (page_spec.crop_box) {
            page.replaceKey("/CropBox", rect_array(*page_spec.crop_box));
        }
        if (page_spec.trim_box) {
            page.replaceKey("/TrimBox", rect_array(*page_spec.trim_box));
        }
        if (page_spec.rotate) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*page_spec.rotate));
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        resources.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }

    QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
    if (spec.inherit_media_box) {
        const Rect box = spec.pages.empty() ? Rect{0, 0, 595, 842} : spec.pages.front().media_box;
        tree.replaceKey("/MediaBox", rect_array(box));
    }
    if (spec.rotate_on_tree) {
        tree.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*spec.rotate_on_tree));
    }
    if (!spec.info.empty()) {
        QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        for (const auto& [key, value] : spec.info) {
            info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value));
        }
        pdf.getTrailer().replaceKey("/Info", info);
    }

    QPDFWriter writer(pdf, path.string().c_str());
    writer.setDeterministicID(true);
    if (spec.user_password || spec.owner_password) {
        writer.setR6EncryptionParameters(spec.user_password.value_or("").c_str(),
                                         spec.owner_password.value_or("").c_str(), true, true, true, true, true,
                                         true, spec.allow_print ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    writer.write();
}

void write_numbered_pdf(const pdf::Path& path, int count)
{
    write_pdf(path, numbered_pages(count));
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bindorel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace bindorel::testing
