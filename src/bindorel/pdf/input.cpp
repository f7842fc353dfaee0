#include "bindorel/pdf/analysis.hpp"
#include "bindorel/pdf/bounded.hpp"
#include "bindorel/pdf/document.hpp"
#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/plan.hpp"
#include "bindorel/pdf/utf8_path.hpp"

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace bindorel::pdf {
namespace {

constexpr const char* NOT_FOUND = "Die Eingabe-PDF wurde nicht gefunden.";
constexpr const char* ENCRYPTED = "Verschlüsselte PDFs werden nicht unterstützt.";
constexpr const char* NO_PAGE_FORMAT = "Eine PDF-Seite hat kein gültiges Seitenformat.";
constexpr const char* TOO_DEEP = "Die PDF ist zu tief verschachtelt.";

bool is_usable(QPDFObjectHandle box, Box& result)
{
    if (!box.isRectangle()) {
        return false;
    }
    const QPDFObjectHandle::Rectangle corners = box.getArrayAsRectangle();
    result = Box{corners.llx, corners.lly, corners.urx, corners.ury};
    const double width = result.width();
    const double height = result.height();
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// QPDF walks the page tree recursively, so a tree nested deeper than any real document (real trees are a
// few levels deep) is refused before QPDF overflows the stack on it.
constexpr int MAX_PAGE_TREE_DEPTH = 256;

// The nodes QPDF descends into: dictionaries with /Kids.
bool is_node(QPDFObjectHandle object)
{
    return object.isDictionary() && object.hasKey("/Kids");
}

// The height of the page tree, counted in nodes along its longest path, found without recursion; each
// node is measured once, so shared subtrees cost nothing more. A loop is not followed: QPDF reports it.
void check_page_tree_depth(QPDF& pdf)
{
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!is_node(root)) {
        return;
    }
    struct Level {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        int height = 1;
    };
    std::map<QPDFObjGen, int> heights;
    std::set<QPDFObjGen> on_path;
    std::vector<Level> path;
    const auto enter = [&](QPDFObjectHandle node) {
        QPDFObjectHandle kids = node.getKey("/Kids");
        path.push_back({node, kids.isArray() ? kids.getArrayAsVector() : std::vector<QPDFObjectHandle>{}});
        on_path.insert(node.getObjGen());
    };
    enter(root);
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.kids.size()) {
            const int height = level.height;
            on_path.erase(level.node.getObjGen());
            heights[level.node.getObjGen()] = height;
            path.pop_back();
            if (!path.empty()) {
                path.back().height = std::max(path.back().height, height + 1);
            }
            continue;
        }
        QPDFObjectHandle kid = level.kids[level.next++];
        if (!is_node(kid) || on_path.count(kid.getObjGen()) > 0) {
            continue;
        }
        if (const auto known = heights.find(kid.getObjGen()); known != heights.end()) {
            level.height = std::max(level.height, known->second + 1);
        } else {
            enter(kid);
        }
        if (path.back().height > MAX_PAGE_TREE_DEPTH || static_cast<int>(path.size()) > MAX_PAGE_TREE_DEPTH) {
            throw InvalidValueError(TOO_DEEP);
        }
    }
}

// What an object stream may decode to: QPDF reads one whole, into memory, when it needs an object of it.
// Real ones hold a few hundred objects in well under a megabyte.
constexpr std::size_t MAX_OBJECT_STREAM_BYTES = std::size_t{256} << 20;

// Decodes each object stream once, counting, before QPDF holds any of them whole.
void check_object_streams(QPDF& pdf)
{
    std::set<int> numbers;
    for (const auto& [object, entry] : pdf.getXRefTable()) {
        if (entry.getType() == 2) {
            numbers.insert(entry.getObjStreamNumber());
        }
    }
    for (int number : numbers) {
        QPDFObjectHandle stream = pdf.getObjectByID(number, 0);
        if (!stream.isStream()) {
            continue;
        }
        Pl_Discard discard;
        Bounded bounded(&discard, MAX_OBJECT_STREAM_BYTES);
        stream.pipeStreamData(&bounded, nullptr, 0, qpdf_dl_specialized, true, false);
        if (bounded.exceeded()) {
            throw InvalidValueError(TOO_BIG);
        }
    }
}

}  // namespace

void _silence(QPDF& pdf)
{
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    pdf.setLogger(logger);
    pdf.setSuppressWarnings(true);
}

std::unique_ptr<QPDF> _read_pdf(const Path& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        throw NotFoundError(NOT_FOUND);
    }

    auto pdf = std::make_unique<QPDF>();
    _silence(*pdf);
    try {
        // The empty password opens files that only have an owner password.
        pdf->processFile(utf8_text(path).c_str(), "");
    } catch (const QPDFExc& failure) {
        if (failure.getErrorCode() == qpdf_e_password) {
            std::throw_with_nested(InvalidValueError(ENCRYPTED));
        }
        throw;
    }
    // Opened with the empty password: its owner still counts it as locked when it may not be printed.
    if (pdf->isEncrypted() && !pdf->allowPrintLowRes()) {
        throw InvalidValueError(ENCRYPTED);
    }
    check_object_streams(*pdf);
    check_page_tree_depth(*pdf);
    return pdf;
}

Box _visible_box(QPDFPageObjectHelper page)
{
    // Effective boxes, looked up without writing inherited or default values into the page.
    Box box{};
    if (is_usable(page.getCropBox(false, false), box) || is_usable(page.getTrimBox(false, false), box) ||
        is_usable(page.getMediaBox(false), box)) {
        return box;
    }
    throw InvalidValueError(NO_PAGE_FORMAT);
}

std::pair<double, double> _page_size(QPDFPageObjectHelper page)
{
    const Box box = _visible_box(page);
    return {box.width(), box.height()};
}

int _count_pages(QPDF& pdf)
{
    // Every page is an object of its own and QPDF numbers objects with int, so the count fits.
    return static_cast<int>(pdf.getAllPages().size());
}

BookletResult _plan_for_page_count(int page_count, OutputMode mode, std::optional<int> sheets_per_signature)
{
    return _summarize_result(mode, sheets_per_signature,
                             _build_signature_infos(page_count, mode, sheets_per_signature));
}

BookletResult analyze_pdf(const Path& input_pdf, OutputMode mode, std::optional<int> sheets_per_signature)
{
    const std::optional<int> normalized = _normalize_sheets_per_signature(sheets_per_signature);
    const std::unique_ptr<QPDF> document = _read_pdf(input_pdf);
    return _plan_for_page_count(_count_pages(*document), mode, normalized);
}

BookletResult analyze_pdf(const Path& input_pdf, std::string_view mode, std::optional<int> sheets_per_signature)
{
    return analyze_pdf(input_pdf, output_mode_from_text(mode), sheets_per_signature);
}

}  // namespace bindorel::pdf
