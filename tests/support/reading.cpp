/*
 * Reads finished PDFs back in two ways: through QPDF for page counts and content streams, and
 * through poppler's command line tools for pixels and text. The QPDF side finds fixture pages by
 * the text "(Seite N)", which printed_number looks for in a page's own content or in the forms
 * placed on a sheet. The poppler side runs a command that writes into a temporary folder, then
 * loads the result into memory. Each call opens the PDF anew, and a tool that fails ends in an
 * exception.
 */
#include "support/reading.hpp"

#include "support/files.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace bindorel::testing {
namespace {

// dpi as pdftoppm takes it: "72", "36.5".
std::string resolution_text(double dpi)
{
    std::ostringstream text;
    // 17 digits carry a double without loss, and the default notation adds no trailing zeros.
    text.precision(17);
    text << dpi;
    return text.str();
}

std::string stream_text(QPDFObjectHandle stream)
{
    // getStreamData() undoes the stream's filters, so the callers search plain operators even in
    // compressed files.
    const std::shared_ptr<Buffer> data = stream.getStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

std::string contents_of(QPDFPageObjectHelper page)
{
    std::string content;
    // Works for a single stream and for an array of them. The parts are joined with nothing in
    // between.
    for (QPDFObjectHandle& stream : page.getPageContents()) {
        content += stream_text(stream);
    }
    return content;
}

int printed_number(const std::string& text)
{
    std::smatch match;
    // The first match counts: "(Seite 12)" gives 12, while "(Seite)" has no digits and gives 0.
    return std::regex_search(text, match, std::regex(R"(\(Seite (\d+)\))")) ? std::stoi(match[1]) : 0;
}

// The returned page refers into pdf, so the caller owns the QPDF object and keeps it alive while
// using the page. A page number of 0 or past the end throws from at().
QPDFPageObjectHelper page_of(QPDF& pdf, const pdf::Path& path, int page)
{
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.string().c_str());
    return QPDFPageDocumentHelper(pdf).getAllPages().at(static_cast<std::size_t>(page - 1));
}

}  // namespace

std::pair<int, int> sheet_cells(const pdf::Path& path, int page)
{
    QPDF pdf;
    QPDFPageObjectHelper sheet = page_of(pdf, path, page);
    // Item 2 of the box is its right edge, which equals the width as long as the sheet's left edge
    // is 0.
    const double half = sheet.getMediaBox().getArrayItem(2).getNumericValue() / 2;
    const std::string content = contents_of(sheet);
    std::pair<int, int> numbers{0, 0};
    // Each cell draws one form of a page: "q a b c d e f cm /Name Do Q", e its left edge.
    const std::regex placement(R"(q (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) cm (/\w+) Do Q)");
    for (std::sregex_iterator it(content.begin(), content.end(), placement), end; it != end; ++it) {
        // Group 7 includes the slash, as the resource key does. On a sheet 842 wide a form at e =
        // 0 counts as left and one at e = 421 as right; a later form in the same half replaces the
        // number found before.
        QPDFObjectHandle form = sheet.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey((*it)[7]);
        (std::stod((*it)[5]) < half ? numbers.first : numbers.second) = printed_number(stream_text(form));
    }
    return numbers;
}

int shown_page_number(const pdf::Path& path, int page)
{
    QPDF pdf;
    return printed_number(contents_of(page_of(pdf, path, page)));
}

int page_count(const pdf::Path& path)
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.string().c_str());
    // Counts the pages reached by walking the tree, not the /Count entry.
    return static_cast<int>(pdf.getAllPages().size());
}

Rgb Image::at(int x, int y) const
{
    // Three bytes a pixel: with width 100, pixel (2, 1) starts at byte 306. Only the end of the
    // buffer is checked, so x must stay below width or the pixel comes from a later row.
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) * 3;
    return {rgb.at(offset), rgb.at(offset + 1), rgb.at(offset + 2)};
}

double Image::share(int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance) const
{
    long matching = 0;
    long total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb pixel = at(x, y);
            // A pixel matches only if all three channels lie within the tolerance, the bound
            // included.
            bool close = true;
            for (int c = 0; c < 3; ++c) {
                close = close && std::abs(int(pixel[c]) - int(colour[c])) <= tolerance;
            }
            matching += close ? 1 : 0;
            ++total;
        }
    }
    // An empty rectangle has no pixels and gives 0 instead of a division by zero.
    return total == 0 ? 0.0 : static_cast<double>(matching) / static_cast<double>(total);
}

namespace {

// Page `page` of pdf rendered by pdftoppm with the given options, read back from its PPM file.
Image run_pdftoppm(const pdf::Path& pdf, int page, const std::string& options)
{
    TempDir folder;
    const pdf::Path prefix = folder / "page";
    // With -singlefile the output is named prefix.ppm, without a page number whose padding would
    // depend on the document. The quotes keep paths with spaces whole.
    const std::string command = "pdftoppm -q " + options + " -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " -singlefile '" + pdf.string() + "' '" + prefix.string() + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("pdftoppm failed: " + command);
    }
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    std::string magic;
    int max_value = 0;
    Image image;
    in >> magic >> image.width >> image.height >> max_value;
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixels, whose bytes
    // may look like whitespace.
    in.get();
    // P6 with a maximum of 255 means binary RGB with one byte a channel, the layout Image::at
    // counts on.
    if (magic != "P6" || max_value != 255) {
        throw std::runtime_error("unexpected image from pdftoppm");
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    if (!in) {
        throw std::runtime_error("short image from pdftoppm");
    }
    return image;
}

}  // namespace

Image render_page(const pdf::Path& pdf, int page, double dpi)
{
    return run_pdftoppm(pdf, page, "-r " + resolution_text(dpi));
}

Image render_page_scaled(const pdf::Path& pdf, int page, int width, int height)
{
    // With both sizes given, width and height scale independently and the page's proportions need
    // not be kept.
    return run_pdftoppm(pdf, page,
                        "-cropbox -scale-to-x " + std::to_string(width) + " -scale-to-y " + std::to_string(height));
}

std::string page_text(const pdf::Path& pdf, int page)
{
    TempDir folder;
    const pdf::Path text = folder / "page.txt";
    const std::string command = "pdftotext -q -enc UTF-8 -layout -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf.string() + "' '" + text.string() + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("pdftotext failed: " + command);
    }
    std::ifstream in(text.string(), std::ios::binary);
    std::ostringstream content;
    // An empty output file gives an empty string. The form feed pdftotext puts after a page stays
    // in the text.
    content << in.rdbuf();
    return content.str();
}

}  // namespace bindorel::testing
