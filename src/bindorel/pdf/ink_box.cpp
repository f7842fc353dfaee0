#include "bindorel/pdf/internal/ink_box.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace bindorel::pdf {
namespace {

// A pixel of about 0.7 mm: fine enough for a margin, quick even for long documents.
constexpr double DPI = 36;
// Lighter than this counts as paper; antialiased edges of thin lines stay darker.
constexpr int PAPER_GREY = 250;

void ignore_message(const std::string&, void*) {}

std::optional<Box> ink_of(const poppler::image& image)
{
    const int width = image.width();
    const int height = image.height();
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(image.const_data() + static_cast<long>(y) * image.bytes_per_row());
        for (int x = 0; x < width; ++x) {
            if (row[x] < PAPER_GREY) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return std::nullopt;
    }
    // A pixel more on every side: what is partly covered by a pixel of paper may still carry ink.
    const auto fraction = [](int pixel, int size) {
        return std::clamp(static_cast<double>(pixel) / size, 0.0, 1.0);
    };
    return Box{fraction(left - 1, width), fraction(height - bottom - 2, height), fraction(right + 2, width),
               fraction(height - top + 1, height)};
}

}  // namespace

std::vector<std::optional<Box>> _ink_boxes(QPDF& pdf)
{
    // Poppler reads the document as it is in memory, with what the job already made of it, and
    // without the encryption the input may have been opened with.
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setPreserveEncryption(false);
    writer.write();
    const std::shared_ptr<Buffer> data = writer.getBufferSharedPointer();
    if (data->getSize() > static_cast<std::size_t>(INT_MAX)) {
        throw InvalidValueError(messages::TOO_BIG);
    }
    poppler::set_debug_error_function(ignore_message, nullptr);
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(data->getBuffer()), static_cast<int>(data->getSize())));
    if (!document || document->is_locked()) {
        throw InvalidValueError(messages::TRIM_WHITE_FAILED);
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_paper_color(0xffffffff);

    std::vector<std::optional<Box>> boxes;
    const int count = document->pages();
    boxes.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            boxes.emplace_back();
            continue;
        }
        const poppler::image image = renderer.render_page(page.get(), DPI, DPI);
        boxes.push_back(image.is_valid() ? ink_of(image) : std::nullopt);
    }
    return boxes;
}

}  // namespace bindorel::pdf
