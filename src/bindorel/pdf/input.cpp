#include "bindorel/pdf/internal/input.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/input_file.hpp"
#include "bindorel/pdf/internal/input_guards.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/pdf_number.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>

namespace bindorel::pdf {
namespace {

bool is_usable(QPDFObjectHandle box, Box& result)
{
    const std::optional<Box> read = _rectangle(box);
    if (!read) {
        return false;
    }
    result = *read;
    const double width = result.width();
    const double height = result.height();
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}
}  // namespace

std::unique_ptr<QPDF> _read_pdf(const Path& path, InputUse use)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        throw NotFoundError(messages::INPUT_NOT_FOUND);
    }

    _check_cross_reference_streams(utf8_text(path));
    auto pdf = std::make_unique<QPDF>();
    _silence(*pdf);
    try {
        // The empty password opens files that only have an owner password.
        pdf->processInputSource(_input_file(utf8_text(path)), "");
    } catch (const QPDFExc& failure) {
        if (failure.getErrorCode() == qpdf_e_password) {
            std::throw_with_nested(InvalidValueError(messages::ENCRYPTED));
        }
        throw;
    }
    // Opened with the empty password, but its owner forbids printing it.
    if (pdf->isEncrypted() && !pdf->allowPrintLowRes()) {
        throw InvalidValueError(messages::PRINTING_FORBIDDEN);
    }
    ObjectStreamGuard streams(*pdf);
    if (use == InputUse::WHOLE_DOCUMENT) {
        streams.check_all();
    }
    _check_page_tree_depth(*pdf, streams);
    return pdf;
}

std::optional<Box> _rectangle(QPDFObjectHandle array)
{
    if (!array.isArray() || array.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double corners[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (!item.isNumber()) {
            return std::nullopt;
        }
        corners[i] = _number_value(item);
    }
    return Box{std::min(corners[0], corners[2]), std::min(corners[1], corners[3]), std::max(corners[0], corners[2]),
               std::max(corners[1], corners[3])};
}

QPDFObjectHandle _page_attribute(QPDFObjectHandle page, const std::string& key)
{
    // hasKey before getKey: getKey makes a new null object for every key it does not find.
    if (page.hasKey(key)) {
        return page.getKey(key);
    }
    if (key == "/MediaBox" || key == "/CropBox" || key == "/Resources" || key == "/Rotate") {
        // Up the /Parent chain to the nearest node that has it; a chain that comes back on itself ends.
        std::vector<QPDFObjGen> seen;
        for (QPDFObjectHandle node = page; node.isDictionary() && node.hasKey("/Parent");) {
            if (node.isIndirect()) {
                if (std::find(seen.begin(), seen.end(), node.getObjGen()) != seen.end()) {
                    break;
                }
                seen.push_back(node.getObjGen());
            }
            node = node.getKey("/Parent");
            if (node.isDictionary() && node.hasKey(key)) {
                return node.getKey(key);
            }
        }
    }
    return QPDFObjectHandle::newNull();
}

Box _visible_box(QPDFPageObjectHelper page)
{
    // Effective boxes, looked up without writing inherited or default values into the page. What lies
    // outside a usable MediaBox is not part of the page: the other boxes count as their intersection
    // with it, and one that does not meet it at all is as unusable as one without width. An absent
    // CropBox or TrimBox falls back to a box tried anyway.
    QPDFObjectHandle dict = page.getObjectHandle();
    Box media{};
    const bool media_usable = is_usable(_page_attribute(dict, "/MediaBox"), media);
    const auto usable_within_media = [&](QPDFObjectHandle candidate, Box& result) {
        if (!is_usable(candidate, result)) {
            return false;
        }
        if (media_usable) {
            result = Box{std::max(result.left, media.left), std::max(result.bottom, media.bottom),
                         std::min(result.right, media.right), std::min(result.top, media.top)};
        }
        return result.width() > 0 && result.height() > 0;
    };
    Box box{};
    if (usable_within_media(_page_attribute(dict, "/CropBox"), box) ||
        usable_within_media(_page_attribute(dict, "/TrimBox"), box)) {
        return box;
    }
    if (media_usable) {
        return media;
    }
    throw InvalidValueError(messages::NO_PAGE_FORMAT);
}

int _page_rotation(QPDFPageObjectHelper page)
{
    QPDFObjectHandle value = _page_attribute(page.getObjectHandle(), "/Rotate");
    long long degrees = 0;
    if (value.isInteger()) {
        degrees = value.getIntValue();
    } else if (value.isReal()) {
        const double real = value.getNumericValue();
        if (std::isfinite(real) && std::trunc(real) == real && std::abs(real) < 1e15) {
            degrees = static_cast<long long>(real);
        }
    }
    degrees %= 360;
    if (degrees < 0) {
        degrees += 360;
    }
    return degrees % 90 == 0 ? static_cast<int>(degrees) : 0;
}

PageShape _page_shape(QPDFPageObjectHelper page)
{
    PageShape shape{_visible_box(page), 0};
    try {
        shape.rotation = _page_rotation(page);
    } catch (const std::exception&) {
        // An unreadable /Rotate leaves the page as it is stored.
    }
    return shape;
}

std::pair<double, double> _page_size(QPDFPageObjectHelper page)
{
    const Box box = _visible_box(page);
    return {box.width(), box.height()};
}

std::string _no_page_format_on(std::size_t page_number)
{
    return std::string(messages::NO_PAGE_FORMAT) + " (Seite " + std::to_string(page_number) + ")";
}

OpenedInput _open_input(const Path& path)
{
    OpenedInput input{_read_pdf(path, InputUse::WHOLE_DOCUMENT), {}, {}};
    input.pages = QPDFPageDocumentHelper(*input.pdf).getAllPages();
    input.shapes.reserve(input.pages.size());
    for (std::size_t i = 0; i < input.pages.size(); ++i) {
        try {
            input.shapes.push_back(_page_shape(input.pages[i]));
        } catch (const InvalidValueError&) {
            throw InvalidValueError(_no_page_format_on(i + 1));
        }
    }
    return input;
}

int _count_pages(QPDF& pdf)
{
    // Every page is an object of its own and QPDF numbers objects with int, so the count fits.
    return static_cast<int>(pdf.getAllPages().size());
}

}  // namespace bindorel::pdf
