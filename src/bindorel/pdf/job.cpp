#include "bindorel/pdf/job.hpp"

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/booklet_layout.hpp"
#include "bindorel/pdf/internal/collation_marks.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/failures.hpp"
#include "bindorel/pdf/internal/foreign_copy.hpp"
#include "bindorel/pdf/internal/ink_box.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/navigation.hpp"
#include "bindorel/pdf/internal/numbering.hpp"
#include "bindorel/pdf/internal/optional_content.hpp"
#include "bindorel/pdf/internal/output_guards.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/internal/print_plan.hpp"
#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/internal/shaped_text.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/output_names.hpp"
#include "bindorel/pdf/page_order.hpp"
#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/plan_text.hpp"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

namespace bindorel::pdf {
namespace {

// The page attributes a page may take from the page tree above it.
constexpr const char* INHERITABLE_KEYS[] = {"/MediaBox", "/CropBox", "/Resources", "/Rotate"};

std::string native_text(const Path& path)
{
    return native_form(utf8_text(path));
}

void create_folders(const Path& folder)
{
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw PathError(error, native_text(folder), true);
    }
}

// An empty page of the output document, free to be drawn on before it is appended; its boxes are box
// (see _box_array), which pages of one size share.
QPDFPageObjectHelper new_page(QPDF& output, QPDFObjectHandle box)
{
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    QPDFPageObjectHelper page(output.makeIndirectObject(dict));
    _set_page_box(page, box);
    return page;
}

// A value of the input rebuilt in output: indirect objects are copied with everything they reference
// (once per output document), direct containers are rebuilt around them, entries without a value
// dropped.
QPDFObjectHandle copy_value(QPDF& output, QPDFObjectHandle value)
{
    if (value.isIndirect()) {
        return _copy_foreign(output, value);
    }
    if (value.isArray()) {
        std::vector<QPDFObjectHandle> items;
        for (QPDFObjectHandle& item : value.getArrayAsVector()) {
            items.push_back(copy_value(output, item));
        }
        return QPDFObjectHandle::newArray(items);
    }
    if (value.isDictionary()) {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        for (auto& [key, item] : value.getDictAsMap()) {
            if (!item.isNull()) {
                dict.replaceKey(key, copy_value(output, item));
            }
        }
        return dict;
    }
    return value.shallowCopy();
}

// Appends source to output as it is, with what it inherits from the input's page tree written into the
// copy, so that the input's own page objects are never touched.
QPDFObjectHandle append_unchanged(QPDF& output, QPDFPageObjectHelper source)
{
    QPDFObjectHandle copy = _copy_foreign(output, source.getObjectHandle());
    for (const char* key : INHERITABLE_KEYS) {
        if (copy.getKey(key).isNull()) {
            QPDFObjectHandle inherited = source.getAttribute(key, false);
            if (!inherited.isNull()) {
                copy.replaceKey(key, copy_value(output, inherited));
            }
        }
    }
    QPDFPageDocumentHelper(output).addPage(QPDFPageObjectHelper(copy), false);
    return copy;
}

bool has_annotations(QPDFPageObjectHelper page)
{
    QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
    return annotations.isArray() && annotations.getArrayNItems() > 0;
}

// Whether an annotation of page, or a field above one, is a page tree node. QPDF 11.3 copies a field and
// the fields above it one by one, and a page tree node among them comes back as an uninitialised object:
// the copy fails, or the output document crashes when it is dropped. Fields nest a few levels; deeper
// chains and loops end the walk.
bool fields_reach_page_tree(QPDFPageObjectHelper page)
{
    constexpr int MAX_FIELD_DEPTH = 64;
    QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
    for (QPDFObjectHandle node : annotations.aitems()) {
        for (int depth = 0; depth < MAX_FIELD_DEPTH && node.isDictionary(); ++depth) {
            if (node.isPagesObject()) {
                return true;
            }
            node = node.hasKey("/Parent") ? node.getKey("/Parent") : QPDFObjectHandle::newNull();
        }
    }
    return false;
}

// The /Rotate a page takes in mode "order" when landscape pages are turned: a quarter turn
// counter-clockwise more for a page shown wider than high; absent for a page that stays as it is.
std::optional<int> turned_rotation(QPDFPageObjectHelper page)
{
    const int rotation = _page_rotation(page);
    const auto [width, height] = _page_size(page);
    const bool on_its_side = rotation == 90 || rotation == 270;
    if ((on_its_side ? height : width) > (on_its_side ? width : height)) {
        return (rotation + 270) % 360;
    }
    return std::nullopt;
}

// The size of blank pages in mode "order": the first page's visible box as stored; when landscape
// pages are turned, that page as it is then shown.
std::pair<double, double> blank_page_size(QPDFPageObjectHelper first, bool turn_landscape)
{
    const auto [width, height] = _page_size(first);
    if (!turn_landscape) {
        return {width, height};
    }
    const int shown = turned_rotation(first).value_or(_page_rotation(first));
    if (shown == 90 || shown == 270) {
        return {height, width};
    }
    return {width, height};
}

void write_order_pages(QPDF& output, const std::vector<QPDFPageObjectHelper>& source_pages,
                       const SignatureInfo& signature, const BookletOptions& options, const Advance& advance,
                       const OutputPageFilter& keep, PageTargets& targets)
{
    int index = -1;
    const auto [blank_width, blank_height] = blank_page_size(source_pages.at(0), options.turn_landscape);
    // Created on the first page with annotations: building one costs a walk over all form fields.
    std::unique_ptr<QPDFAcroFormDocumentHelper> input_form;
    std::unique_ptr<QPDFAcroFormDocumentHelper> output_form;
    QPDFObjectHandle blank_box;
    for (int number : _printed_order(options.layout, signature.input_pages(), options.right_to_left)) {
        if (keep && !keep(++index)) {
            continue;
        }
        if (number > signature.input_pages()) {
            if (!blank_box.isInitialized()) {
                blank_box = _box_array(0, 0, blank_width, blank_height);
            }
            QPDFPageDocumentHelper(output).addPage(new_page(output, blank_box), false);
        } else {
            const QPDFPageObjectHelper& source = source_pages.at(static_cast<std::size_t>(number - 1));
            QPDFObjectHandle copy = append_unchanged(output, source);
            if (options.turn_landscape) {
                if (const std::optional<int> rotation = turned_rotation(source)) {
                    copy.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*rotation));
                }
            }
            targets.add_copy(source, copy);
            if (has_annotations(source) && !fields_reach_page_tree(source)) {
                // A copied page refers to its form fields, but the fields must also be listed in the
                // output's form to work and to print as filled in. A damaged field tree that reaches
                // into the page tree stays with the page, unlisted.
                QPDF& input = source.getObjectHandle().getQPDF();
                if (!input_form) {
                    input_form = std::make_unique<QPDFAcroFormDocumentHelper>(input);
                    output_form = std::make_unique<QPDFAcroFormDocumentHelper>(output);
                }
                output_form->fixCopiedAnnotations(copy, source.getObjectHandle(), *input_form);
            }
        }
        advance();
    }
}

// Creep compensation cuts pages at the fold; the user hears of the sheets where more than 1 mm is lost.
class FoldCuts {
public:
    void note(int sheet, const std::optional<PagePlacement>& placement)
    {
        if (placement && placement->cut > LIMIT) {
            if (sheets_.empty() || sheets_.back() != sheet) {
                sheets_.push_back(sheet);
            }
            largest_ = std::max(largest_, placement->cut);
        }
    }

    void report(const Emit& emit) const
    {
        if (sheets_.empty()) {
            return;
        }
        const int hundredths = static_cast<int>(std::lround(largest_ / MM_TO_PT * 100));
        emit("Papierstärke: Auf Blatt " + number_ranges(sheets_) + " gehen an der Falz mehr als 1 mm verloren (bis zu " +
             paper_thickness_text(hundredths) + ").");
    }

private:
    // 1 mm, with room for the rounding of a cut that is exactly 1 mm.
    static constexpr double LIMIT = MM_TO_PT + 1e-9;
    std::vector<int> sheets_;
    double largest_ = 0;
};

// The log line naming the characters of forms and annotations that no font has, each once.
std::string uncovered_characters_line(const std::u32string& characters)
{
    std::string list;
    for (char32_t c : characters) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        list += std::string(list.empty() ? "" : ", ") + "„" + _utf8(std::u32string(1, c)) + "“ (" + code + ")";
    }
    return "Schrift: Keine Schrift enthält " + list + "; diese Zeichen erscheinen als leere Kästchen.";
}

// At actual size the user hears of the pages that are larger than their cell and so are cut.
class CutPages {
public:
    void note(int page, const std::optional<PagePlacement>& placement)
    {
        if (placement && placement->overflows) {
            pages_.push_back(page);
        }
    }

    void report(const Emit& emit)
    {
        if (pages_.empty()) {
            return;
        }
        std::sort(pages_.begin(), pages_.end());
        emit("Originalgröße: Seite(n) " + number_ranges(pages_) + " passen nicht in ihre Zelle und werden dort abgeschnitten.");
    }

private:
    std::vector<int> pages_;
};

// Two short lines on each fold, from the fold's two ends, in the strip the cells keep free for them.
std::string fold_marks_content(const std::vector<SheetLine>& folds)
{
    std::string content = "q 0 G 0.5 w";
    for (const SheetLine& fold : folds) {
        const std::string x = _pdf_number(fold.x0);
        content += " " + x + " " + _pdf_number(fold.y0) + " m " + x + " " + _pdf_number(fold.y0 + FOLD_MARK_LENGTH) +
                   " l S " + x + " " + _pdf_number(fold.y1 - FOLD_MARK_LENGTH) + " m " + x + " " +
                   _pdf_number(fold.y1) + " l S";
    }
    return content + " Q\n";
}

// A thin dashed line along each cut, drawn over the cells, so that the cut is found on every sheet.
std::string cut_lines_content(const std::vector<SheetLine>& cuts)
{
    std::string content = "q 0.5 G 0.3 w [3 3] 0 d";
    for (const SheetLine& cut : cuts) {
        content += " " + _pdf_number(cut.x0) + " " + _pdf_number(cut.y0) + " m " + _pdf_number(cut.x1) + " " +
                   _pdf_number(cut.y1) + " l S";
    }
    return content + " Q\n";
}

// "5 und 1", "16, 1, 32 und 17": the pages of a printed side as the log names them.
std::string side_pages_text(const PrintedSide& side, int input_pages, int global_offset)
{
    std::string text;
    for (std::size_t i = 0; i < side.cells.size(); ++i) {
        if (i > 0) {
            text += i + 1 == side.cells.size() ? " und " : ", ";
        }
        text += _display_page_number(side.cells[i].page, input_pages, global_offset);
    }
    return text;
}

// What the options keep free in every cell, in points.
CellInsets cell_insets(const BookletOptions& options)
{
    const double margin = options.margin_mm * MM_TO_PT;
    const double top_bottom = options.fold_marks ? std::max(margin, FOLD_MARK_LENGTH) : margin;
    const double gutter = options.gutter_mm * MM_TO_PT;
    // Every cell keeps the bar's half free, so that all pages keep one scale.
    const double fold = options.collation_marks ? std::max(gutter, COLLATION_MARK_WIDTH / 2) : gutter;
    return {fold, margin, top_bottom, top_bottom};
}

// The part of each page of input that is placed: its ink box when white margins are trimmed, else
// nothing (the whole visible page).
PageTrims page_trims(QPDF& input, const BookletOptions& options)
{
    return options.trim_white ? _common_trims(_ink_boxes(input)) : PageTrims{};
}

// What a list of one entry per input page (trims, shapes) holds for the pages of one signature; empty
// for an empty list.
template <typename Entry>
std::vector<Entry> signature_part(const std::vector<Entry>& entries, const SignatureInfo& signature)
{
    if (entries.empty()) {
        return {};
    }
    return std::vector<Entry>(entries.begin() + (signature.first_page() - 1), entries.begin() + signature.last_page());
}

void write_sheet_pages(QPDF& output, const std::vector<QPDFPageObjectHelper>& source_pages,
                       const SignatureInfo& signature, int global_offset, const BookletOptions& options,
                       const PageTrims& trims, const PageShapes& shapes, const Emit& emit, const Advance& advance,
                       const OutputPageFilter& keep, PageTargets& targets)
{
    const auto trim_of = [&](int local_number) -> std::optional<Box> {
        const auto index = static_cast<std::size_t>(local_number - 1);
        return index < trims.size() ? trims[index] : std::nullopt;
    };
    const CellInsets insets = cell_insets(options);
    CutPages cut_pages;
    const int input_pages = signature.input_pages();
    const auto source_of = [&](int local_number) -> std::optional<QPDFPageObjectHelper> {
        if (local_number > input_pages) {
            return std::nullopt;
        }
        return source_pages.at(static_cast<std::size_t>(local_number - 1));
    };
    const SheetDimensions paper = _paper_dimensions(options);
    const QPDFObjectHandle sheet_box = _box_array(0, 0, paper.width, paper.height);
    const std::vector<SheetLine> folds = _fold_lines(options.layout, paper);
    const std::vector<SheetLine> cut_lines = _cut_lines(options.layout, paper);
    FoldCuts cuts;
    int side_number = 0;
    for (const PrintedSide& side : _printed_sides(options.layout, input_pages, options.right_to_left, paper)) {
        ++side_number;
        if (keep && !keep(side_number - 1)) {
            continue;
        }
        QPDFPageObjectHelper sheet = new_page(output, sheet_box);
        // One content stream draws the sheet: its cells, then its marks.
        std::string content;
        for (const LaidCell& laid : side.cells) {
            // Both cells of a folded sheet move towards its fold, the left one to the right and the right
            // one to the left.
            const double creep =
                laid.nested_sheet > 0 ? _creep_shift(laid.nested_sheet, options.paper_thickness_hundredths) : 0;
            const Cell cell{laid.x,           laid.y, laid.width, laid.height, options.turn_landscape,
                            laid.binding_on_right ? creep : -creep, laid.binding_on_right, insets, options.scale,
                            trim_of(laid.page), laid.upside_down};
            const std::optional<QPDFPageObjectHelper> source = source_of(laid.page);
            std::optional<PagePlacement> placement;
            if (source) {
                const auto index = static_cast<std::size_t>(laid.page - 1);
                PageDrawing drawn = _draw_page(
                    sheet, *source, _page_placement(index < shapes.size() ? shapes[index] : _page_shape(*source), cell));
                content += drawn.content;
                placement = drawn.placement;
                targets.add_cell(*source, sheet.getObjectHandle(), _cell_mapping(drawn.placement));
            }
            cuts.note(side.sheet, placement);
            if (options.scale == PageScale::ACTUAL) {
                cut_pages.note(global_offset + laid.page, placement);
            }
        }
        if (options.fold_marks && side.front) {
            content += fold_marks_content(folds);
        }
        if (!cut_lines.empty() && side.front) {
            content += cut_lines_content(cut_lines);
        }
        // The first front of a signature is the outside of its outer sheet once folded.
        if (options.collation_marks && side_number == 1) {
            content += _collation_mark_content(signature.index(), paper);
        }
        _add_content(sheet, content);
        QPDFPageDocumentHelper(output).addPage(sheet, false);
        emit(std::string(side.front ? "Vorderseite" : "Rückseite") + ": Seiten " +
             side_pages_text(side, input_pages, global_offset) + ".");
        advance();
    }
    cuts.report(emit);
    cut_pages.report(emit);
}

// The written file for QPDF's writer. QPDF's own file pipeline flushes the file whenever the writer
// finishes a stream, thousands of calls to the system for a long document; this one leaves that to the
// file's buffer, and the file is flushed when it is complete.
class FileOutput final : public Pipeline {
public:
    FileOutput(std::FILE* file, const std::string& description)
        : Pipeline("output file", nullptr), file_(file), description_(description)
    {
    }

    void write(unsigned char const* data, std::size_t length) override
    {
        if (length > 0 && std::fwrite(data, 1, length, file_) != length) {
            throw QPDFSystemError("writing " + description_, errno);
        }
    }
    void finish() override {}

private:
    std::FILE* file_;
    std::string description_;
};

}  // namespace

OpenedInput _open_checked_input(const Path& input_pdf, OutputMode mode, const BookletOptions& options)
{
    OpenedInput input = _open_input(input_pdf);
    if (mode == OutputMode::SHEETS) {
        const LaidCell laid =
            _printed_sides(options.layout, 1, options.right_to_left, _paper_dimensions(options)).front().cells.front();
        const Cell cell{0, 0, laid.width, laid.height, options.turn_landscape};
        for (std::size_t i = 0; i < input.pages.size(); ++i) {
            try {
                _page_placement(input.shapes[i], cell);
            } catch (const InvalidValueError&) {
                throw InvalidValueError(_no_page_format_on(i + 1));
            }
        }
    }
    return input;
}

Advance _progress_stepper(int total_steps, Step step)
{
    const int total = std::max(total_steps, 1);
    auto completed = std::make_shared<int>(0);
    return [total, completed, step = std::move(step)] {
        ++*completed;
        const double share = static_cast<double>(*completed) / static_cast<double>(total);
        step(15 + static_cast<int>(std::trunc(share * 75)));
    };
}

std::string _display_page_number(int local_number, int input_pages, int global_offset)
{
    if (local_number > input_pages) {
        return "leer";
    }
    return std::to_string(global_offset + local_number);
}

void _write_signature_pages(QPDF& output, const std::vector<QPDFPageObjectHelper>& source_pages,
                            InputNavigation& navigation, const SignatureInfo& signature, OutputMode mode,
                            int global_offset, const Emit& emit, const Advance& advance,
                            const BookletOptions& options, const PageTrims& trims, const PageShapes& shapes,
                            const OutputPageFilter& keep)
{
    PageTargets targets;
    if (mode == OutputMode::ORDER) {
        const std::string layout = booklet_layout_short_name(options.layout);
        emit("Modus: Nur Seitenreihenfolge umsortieren" + (layout.empty() ? "" : " (" + layout + ")") + ".");
        write_order_pages(output, source_pages, signature, options, advance, keep, targets);
    } else {
        emit("Modus: " + mode_label(true, options) + " erzeugen.");
        write_sheet_pages(output, source_pages, signature, global_offset, options, trims, shapes, emit, advance, keep,
                          targets);
    }
    if (!source_pages.empty()) {
        _carry_navigation(navigation, output, targets);
    }
    // Layers that are off in the input stay off: the groups the pages use come with their configuration.
    if (!source_pages.empty()) {
        _carry_optional_content(source_pages.front().getObjectHandle().getQPDF(), output);
    }
}

void _write_pdf(QPDF& input, QPDF& output, const Path& output_path, StagedFiles& staged)
{
    QPDFObjectHandle input_info = input.getTrailer().getKey("/Info");
    QPDFObjectHandle info = input_info.isDictionary() ? copy_value(output, input_info) : QPDFObjectHandle::newNull();
    if (!info.isDictionary()) {
        info = QPDFObjectHandle::newDictionary();
    }
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Bindorel"));
    output.getTrailer().replaceKey("/Info", info.isIndirect() ? info : output.makeIndirectObject(info));

    _write_document(output, output_path, staged, [&input](QPDFWriter& writer) {
        // An encrypted input's extension level belongs to its encryption, which the output does not have.
        if (input.isEncrypted()) {
            writer.setMinimumPDFVersion(input.getPDFVersion());
        } else {
            writer.setMinimumPDFVersion(input.getPDFVersion(), input.getExtensionLevel());
        }
    });
}

void _write_document(QPDF& document, const Path& path, StagedFiles& staged,
                     const std::function<void(QPDFWriter&)>& adjust)
{
    // Streams keep the encoding they are stored with. QPDF would decode those of older or stacked filters
    // to recompress them, even at the lowest decode level, and a few kilobytes of an image or a page
    // that inflate to gigabytes would be inflated in full. Streams without a filter, the ones made here
    // among them, are still compressed.
    for (QPDFObjectHandle& object : document.getAllObjects()) {
        if (object.isStream() && !object.getDict().getKey("/Filter").isNull()) {
            object.setFilterOnWrite(false);
        }
    }

    create_folders(path.parent_path());
    const std::string description = native_text(path);
    staged.write(path, [&](std::FILE* file) {
        FileOutput output(file, description);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&output);
        // The same input and options give the same bytes.
        writer.setDeterministicID(true);
        writer.setObjectStreamMode(qpdf_o_generate);
        if (adjust) {
            adjust(writer);
        }
        try {
            writer.write();
        } catch (const QPDFSystemError& failure) {
            // QPDF's own writes to the file fail with the system's error number, which names the fault.
            throw PathError(std::error_code(failure.getErrno() != 0 ? failure.getErrno() : EIO, std::generic_category()),
                            description);
        }
    });
}

BookletResult _write_single_output(QPDF& input, const std::vector<QPDFPageObjectHelper>& pages,
                                   InputNavigation& navigation, const Path& output_path, const BookletResult& plan,
                                   const Emit& emit, const Step& step, const PageTrims& trims,
                                   const PageShapes& shapes)
{
    const SignatureInfo& signature = plan.signatures().front();
    QPDF output;
    _silence(output);
    output.emptyPDF();
    const ForeignCopyRecord copies(output);
    const Advance advance = _progress_stepper(plan.output_pages(), step);
    _write_signature_pages(output, pages, navigation, signature, plan.mode(), 0, emit, advance, plan.options(), trims,
                           shapes);
    StagedFiles staged;
    _write_pdf(input, output, output_path, staged);
    staged.commit();
    return plan.with_outputs({signature.with_output_path(output_path)}, {output_path});
}

BookletResult _write_signature_outputs(QPDF& input, const std::vector<QPDFPageObjectHelper>& pages,
                                       InputNavigation& navigation, const Path& input_path, const Path& output_dir,
                                       const BookletResult& plan, const Emit& emit, const Step& step,
                                       const std::optional<std::string>& print_hint, const PageTrims& trims,
                                       const PageShapes& shapes)
{
    create_folders(output_dir);
    // One count over all signatures: the progress climbs once from 15 to 90.
    const Advance advance = _progress_stepper(plan.output_pages(), step);

    // The new set replaces the old one only when all of it is written: a half-written run never mixes
    // its signatures with those of an earlier one, nor leaves signatures without their print plan.
    StagedFiles staged;
    std::vector<SignatureInfo> written;
    std::vector<Path> output_paths;
    for (const SignatureInfo& signature : plan.signatures()) {
        const Path file = path_from_utf8(
            join_path(utf8_text(output_dir), signature_file_name(utf8_text(input_path), signature.index())));
        QPDF output;
        _silence(output);
        output.emptyPDF();
        const ForeignCopyRecord copies(output);
        emit("Lage " + two_digits(signature.index()) + ": Seiten " + std::to_string(signature.first_page()) + "-" +
             std::to_string(signature.last_page()) + ", " + std::to_string(signature.sheets()) +
             " Blatt/Blätter.");
        const std::vector<QPDFPageObjectHelper> signature_pages(pages.begin() + (signature.first_page() - 1),
                                                                pages.begin() + signature.last_page());
        _write_signature_pages(output, signature_pages, navigation, signature, plan.mode(),
                               signature.first_page() - 1, emit, advance, plan.options(),
                               signature_part(trims, signature), signature_part(shapes, signature));
        _write_pdf(input, output, file, staged);
        written.push_back(signature.with_output_path(file));
        output_paths.push_back(file);
    }

    const BookletResult result = plan.with_outputs(std::move(written), std::move(output_paths));
    // Signature files of an earlier, longer run stay, but must not be printed with this one.
    const std::vector<std::string> stale = _stale_signature_files(output_dir, input_path, plan.signature_count());
    const Path print_plan = _stage_print_plan(staged, output_dir, input_path, result, host_path_flavor(), stale,
                                                 print_hint);
    staged.commit();
    if (!stale.empty()) {
        emit(_stale_files_line(stale));
    }
    return result.with_print_plan_path(print_plan);
}

namespace {

BookletResult run_job(const Path& input_pdf, const Path& output_pdf, OutputMode mode, const ProgressCallback& progress,
                      const LogCallback& log, std::optional<int> sheets_per_signature, const BookletOptions& options,
                      const std::optional<std::string>& print_hint)
{
    const std::optional<int> normalized = _normalize_sheets_per_signature(sheets_per_signature);
    check_booklet_options(options, mode == OutputMode::SHEETS);
    const Emit emit = [&log](const std::string& line) {
        if (log) {
            log(line);
        }
    };
    const Step step = [&progress](int value) {
        if (progress) {
            progress(value);
        }
    };

    // The plan comes from the document that is written, not from a second opening of the file: the
    // file may change in between, and the pages written must be the pages planned.
    const OpenedInput opened = _open_checked_input(input_pdf, mode, options);
    QPDF* const input = opened.pdf.get();
    const std::vector<QPDFPageObjectHelper>& pages = opened.pages;
    InputNavigation navigation(*input);
    const BookletResult plan =
        _plan_for_page_count(static_cast<int>(pages.size()), mode, normalized, options.balance_signatures,
                             options.layout)
            .with_options(options);
    // Writing over the input would lose the document the booklet is made from.
    _refuse_output_that_is_input(input_pdf, output_pdf, plan);
    // A run that fails takes the empty folders it made with it.
    CreatedFolders folders(normalized ? output_pdf : output_pdf.parent_path());
    const UncoveredCharacters uncovered;
    _prepare_printed_appearances(*input);

    emit("Eingabe: " + std::to_string(plan.input_pages()) + " Seite(n).");
    if (normalized) {
        emit("Bindelagen: " + std::to_string(plan.signature_count()) + " Lage(n) mit maximal " +
             std::to_string(*normalized) + " Blatt/Blättern pro Lage" +
             (options.balance_signatures ? ", ausgeglichen." : "."));
    }
    if (plan.blanks_added() > 0) {
        emit(std::to_string(plan.blanks_added()) + " leere Seite(n) werden ergänzt.");
    } else {
        emit("Keine leeren Seiten nötig.");
    }
    const PageTrims trims = page_trims(*input, options);
    if (options.trim_white) {
        emit("Weiße Ränder: Die Seiten werden nach ihrem bedruckten Bereich eingepasst.");
    }
    step(15);

    const BookletResult result =
        normalized ? _write_signature_outputs(*input, pages, navigation, input_pdf, output_pdf, plan, emit, step,
                                              print_hint, trims, opened.shapes)
                   : _write_single_output(*input, pages, navigation, output_pdf, plan, emit, step, trims,
                                          opened.shapes);
    step(100);
    if (!uncovered.characters().empty()) {
        emit(uncovered_characters_line(uncovered.characters()));
    }
    if (result.print_plan_path()) {
        emit("Druckplan: " + native_text(*result.print_plan_path()));
    }
    emit("Fertig: " + native_text(output_pdf));
    folders.keep();
    return result;
}

}  // namespace

BookletResult create_booklet_pdf(const Path& input_pdf, const Path& output_pdf, OutputMode mode,
                                 const ProgressCallback& progress, const LogCallback& log,
                                 std::optional<int> sheets_per_signature, const BookletOptions& options)
{
    return create_booklet_pdf(JobRequest{.input = input_pdf,
                                         .output = output_pdf,
                                         .mode = mode,
                                         .sheets_per_signature = sheets_per_signature,
                                         .options = options},
                              progress, log);
}

BookletResult create_booklet_pdf(const JobRequest& request, const ProgressCallback& progress, const LogCallback& log)
{
    try {
        return run_job(request.input, request.output, request.mode, progress, log, request.sheets_per_signature,
                       request.options, request.print_hint);
    } catch (...) {
        _rethrow_worded(request.input);
    }
}

BookletResult create_preview_pdf(const JobRequest& request, const std::vector<int>& pages, const Path& preview_pdf)
{
    try {
        const std::optional<int> normalized = _normalize_sheets_per_signature(request.sheets_per_signature);
        check_booklet_options(request.options, request.mode == OutputMode::SHEETS);
        // Opened and checked as a run opens it, so that a preview refuses what the run would.
        const OpenedInput opened = _open_checked_input(request.input, request.mode, request.options);
        QPDF* const input = opened.pdf.get();
        const std::vector<QPDFPageObjectHelper>& source_pages = opened.pages;
        InputNavigation navigation(*input);
        const BookletResult plan = _plan_for_page_count(static_cast<int>(source_pages.size()), request.mode, normalized,
                                                        request.options.balance_signatures, request.options.layout)
                                       .with_options(request.options);
        _prepare_printed_appearances(*input);
        const PageTrims trims = page_trims(*input, request.options);

        QPDF output;
        _silence(output);
        output.emptyPDF();
        const ForeignCopyRecord copies(output);
        int offset = 0;
        for (const SignatureInfo& signature : plan.signatures()) {
            const auto first = std::lower_bound(pages.begin(), pages.end(), offset);
            if (first != pages.end() && *first < offset + signature.output_pages()) {
                const std::vector<QPDFPageObjectHelper> signature_pages(
                    source_pages.begin() + (signature.first_page() - 1), source_pages.begin() + signature.last_page());
                const OutputPageFilter keep = [&pages, offset](int local) {
                    return std::binary_search(pages.begin(), pages.end(), offset + local);
                };
                _write_signature_pages(output, signature_pages, navigation, signature, request.mode,
                                       signature.first_page() - 1, [](const std::string&) {}, [] {}, request.options,
                                       signature_part(trims, signature), signature_part(opened.shapes, signature), keep);
            }
            offset += signature.output_pages();
        }
        StagedFiles staged;
        _write_pdf(*input, output, preview_pdf, staged);
        staged.commit();
        return plan;
    } catch (...) {
        _rethrow_worded(request.input);
    }
}

BookletResult create_booklet_pdf(const Path& input_pdf, const Path& output_pdf, std::string_view mode,
                                 const ProgressCallback& progress, const LogCallback& log,
                                 std::optional<int> sheets_per_signature, const BookletOptions& options)
{
    return create_booklet_pdf(input_pdf, output_pdf, output_mode_from_text(mode), progress, log,
                              sheets_per_signature, options);
}

}  // namespace bindorel::pdf
