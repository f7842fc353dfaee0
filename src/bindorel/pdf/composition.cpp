#include "bindorel/pdf/internal/composition.hpp"

#include "bindorel/pdf/internal/annotation_appearance.hpp"
#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/bounded.hpp"
#include "bindorel/pdf/internal/foreign_copy.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/optional_content.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/Constants.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Concatenate.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bindorel::pdf {
namespace {

// What a page's content streams, joined, may decode to: far beyond the densest real page, and little
// enough to be read and compressed in seconds.
constexpr std::size_t MAX_CONTENT_BYTES = std::size_t{512} << 20;
// What the appearance of a form field may decode to; it is held in memory whole.
constexpr std::size_t MAX_APPEARANCE_BYTES = std::size_t{64} << 20;

QPDFObjectHandle number(double value)
{
    return QPDFObjectHandle::newReal(_pdf_number(value));
}

QPDFObjectHandle number_array(std::initializer_list<double> values)
{
    std::vector<QPDFObjectHandle> items;
    items.reserve(values.size());
    for (double value : values) {
        items.push_back(number(value));
    }
    return QPDFObjectHandle::newArray(items);
}

// The page turned upright as a viewer shows it: the matrix that carries the visible box, turned
// clockwise by rotation degrees, onto a box with its lower left corner at the origin. The entries are
// whole turns and box coordinates, so the result is exact.
struct Upright {
    std::array<double, 6> matrix;
    Box box;
};

Upright upright(const Box& visible, int rotation)
{
    const double l = visible.left;
    const double b = visible.bottom;
    const double r = visible.right;
    const double t = visible.top;
    const double w = visible.width();
    const double h = visible.height();
    switch (rotation) {
    case 90:  // (x, y) -> (y - b, r - x): the left edge becomes the top
        return {{0, -1, 1, 0, -b, r}, {0, 0, h, w}};
    case 180:  // (x, y) -> (r - x, t - y)
        return {{-1, 0, 0, -1, r, t}, {0, 0, w, h}};
    case 270:  // (x, y) -> (t - y, x - l): the left edge becomes the bottom
        return {{0, 1, -1, 0, t, -l}, {0, 0, h, w}};
    default:
        return {{1, 0, 0, 1, 0, 0}, visible};
    }
}

// A printable annotation of a form field may name fonts that only the form's default resources hold;
// viewers fall back to those, so the drawn copy gets them merged in. The annotation's own stream is
// left alone: the merge happens on a copy.
QPDFObjectHandle with_default_resources(QPDFObjectHandle appearance, QPDFObjectHandle default_resources)
{
    if (!default_resources.isDictionary()) {
        return appearance;
    }
    QPDFObjectHandle copy = appearance.copyStream();
    QPDFObjectHandle dict = copy.getDict();
    QPDFObjectHandle own = dict.getKey("/Resources");
    QPDFObjectHandle merged = own.isDictionary() ? own.shallowCopy() : QPDFObjectHandle::newDictionary();
    for (const std::string& key : merged.getKeys()) {
        QPDFObjectHandle category = merged.getKey(key);
        if (category.isDictionary() && category.isIndirect()) {
            merged.replaceKey(key, category.shallowCopy());
        }
    }
    merged.mergeResources(default_resources);
    dict.replaceKey("/Resources", merged);
    return copy;
}

// The content streams of a page joined into one, as a form needs it; read when the output is written.
class JoinedContent final : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit JoinedContent(std::vector<QPDFObjectHandle> streams) : streams_(std::move(streams)) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override
    {
        Pl_Concatenate joined("page content", pipeline);
        Bounded bounded(&joined, MAX_CONTENT_BYTES);
        for (QPDFObjectHandle& stream : streams_) {
            // A damaged stream gives what can be decoded of it, which is what viewers show too.
            bool filtered = false;
            stream.pipeStreamData(&bounded, &filtered, 0, qpdf_dl_specialized, false, false);
            if (bounded.exceeded()) {
                throw InvalidValueError(messages::TOO_BIG);
            }
            // Streams of a page are read as one; a line end keeps their last and first tokens apart.
            joined << "\n";
        }
        joined.manualFinish();
    }

private:
    std::vector<QPDFObjectHandle> streams_;
};

void make_form(QPDFObjectHandle form, const Box& bbox, QPDFObjectHandle resources)
{
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    dict.replaceKey("/BBox", number_array({bbox.left, bbox.bottom, bbox.right, bbox.top}));
    dict.replaceKey("/Resources", resources);
}

// A page's one content stream as it is stored, encoded, for a form of another document to take over.
class StoredContent final : public QPDFObjectHandle::StreamDataProvider {
public:
    explicit StoredContent(QPDFObjectHandle stream) : stream_(std::move(stream)) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override
    {
        stream_.pipeStreamData(pipeline, 0, qpdf_dl_none, false, false);
    }

private:
    QPDFObjectHandle stream_;
};

// A new form XObject in output that draws the page's content with its resources, clipped to the
// visible box. A page with one content stream, the usual case, lends the form its stored data, still
// compressed as it is, so the output takes it over without decoding it. Nothing is made in the source's
// document: its first new object would make QPDF load every object of the file, which a page copy never
// reads (structure trees, name trees, unused objects).
QPDFObjectHandle content_form(QPDF& output, QPDFPageObjectHelper source, const Box& visible)
{
    QPDF& input = source.getObjectHandle().getQPDF();
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&output);
    make_form(form, visible, QPDFObjectHandle::newDictionary());
    if (QPDFObjectHandle resources = source.getAttribute("/Resources", false); resources.isDictionary()) {
        _put_shared_copy(output, input, form.getDict(), "/Resources", resources);
    }
    std::vector<QPDFObjectHandle> streams = source.getPageContents();
    if (streams.size() == 1) {
        QPDFObjectHandle stored = streams.front().getDict();
        form.replaceStreamData(std::make_shared<StoredContent>(streams.front()),
                               _copy_value(output, stored.getKey("/Filter")),
                               _copy_value(output, stored.getKey("/DecodeParms")));
    } else {
        // Joined streams are decoded when the output is written; one that would inflate beyond the bound
        // is refused here, on the page that carries it, rather than halfway through writing.
        Pl_Discard discard;
        Bounded all(&discard, MAX_CONTENT_BYTES);
        for (QPDFObjectHandle& stream : streams) {
            pipe_within(stream, all, qpdf_dl_specialized);
        }
        form.replaceStreamData(std::make_shared<JoinedContent>(std::move(streams)), QPDFObjectHandle::newNull(),
                               QPDFObjectHandle::newNull());
    }
    // A page's transparency group says how its content blends; the form that replaces it keeps that.
    QPDFObjectHandle group = source.getObjectHandle().getKey("/Group");
    if (group.isDictionary()) {
        _put_shared_copy(output, input, form.getDict(), "/Group", group);
    }
    return form;
}

// A new form XObject in output that draws the source page with its printable annotations, clipped to
// its visible box and turned upright by its /Matrix. The annotations are drawn after the page's content
// form, which keeps the content's graphics state from reaching them.
QPDFObjectHandle page_form(QPDF& output, QPDFPageObjectHelper source, const Box& visible, int rotation,
                           const Upright& turn)
{
    QPDF& document = source.getObjectHandle().getQPDF();
    QPDFObjectHandle content = content_form(output, source, visible);

    std::string annotation_content;
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    const std::string content_name = "/Fxp";
    xobjects.replaceKey(content_name, content);
    QPDFObjectHandle default_resources = document.getRoot().getKey("/AcroForm").getKeyIfDict("/DR");
    int next = 1;
    for (QPDFAnnotationObjectHelper& found : source.getAnnotations()) {
        // Most annotations of long documents are links without an appearance: nothing to look up.
        const bool has_appearance = found.getObjectHandle().hasKey("/AP");
        QPDFAnnotationObjectHelper listed = has_appearance ? _with_shown_appearance(found) : found;
        QPDFObjectHandle appearance =
            has_appearance ? listed.getAppearanceStream("/N") : QPDFObjectHandle::newNull();
        // One without an appearance is drawn from its dictionary, as viewers draw it.
        std::optional<QPDFAnnotationObjectHelper> generated;
        if (!appearance.isStream()) {
            generated = _with_generated_appearance(document, listed);
            if (!generated) {
                continue;
            }
            appearance = generated->getAppearanceStream("/N");
        }
        QPDFAnnotationObjectHelper& annotation = generated ? *generated : listed;
        const std::string name = resources.getUniqueResourceName("/Fxo", next);
        const std::string drawing =
            annotation.getPageContentForAppearance(name, rotation, an_print, an_invisible | an_hidden);
        if (drawing.empty()) {
            continue;
        }
        if (annotation.getSubtype() == "/Widget") {
            appearance = with_default_resources(appearance, default_resources);
        }
        xobjects.replaceKey(name, _copy_value(output, appearance));
        annotation_content += _within_membership(annotation.getObjectHandle(), resources, drawing);
    }

    QPDFObjectHandle form = content;
    if (!annotation_content.empty()) {
        form = QPDFObjectHandle::newStream(&output, content_name + " Do\n" + annotation_content);
        // The layers of the annotations' memberships are the source's.
        make_form(form, visible, _copy_value(output, resources));
    }
    if (rotation != 0) {
        const std::array<double, 6>& m = turn.matrix;
        form.getDict().replaceKey("/Matrix", number_array({m[0], m[1], m[2], m[3], m[4], m[5]}));
    }
    return form;
}

}  // namespace

CellMapping _cell_mapping(QPDFPageObjectHelper source, const Cell& cell)
{
    return _cell_mapping(_page_placement(source, cell));
}

CellMapping _cell_mapping(const PagePlacement& placed)
{
    // The turn first, then the placement.
    const std::array<double, 6>& t = placed.upright;
    const std::array<double, 6>& p = placed.fit.matrix;
    const std::array<double, 6> matrix = {t[0] * p[0] + t[1] * p[2],        t[0] * p[1] + t[1] * p[3],
                                          t[2] * p[0] + t[3] * p[2],        t[2] * p[1] + t[3] * p[3],
                                          t[4] * p[0] + t[5] * p[2] + p[4], t[4] * p[1] + t[5] * p[3] + p[5]};
    const double s = placed.fit.scale;
    Box shown{placed.fit.tx, placed.fit.ty, placed.fit.tx + placed.placed.width() * s,
              placed.fit.ty + placed.placed.height() * s};
    if (placed.clipped) {
        // What lies beyond the free area is cut off, and nothing there can be clicked.
        shown.left = std::max(shown.left, placed.clip.left);
        shown.right = std::min(shown.right, placed.clip.right);
        shown.bottom = std::max(shown.bottom, placed.clip.bottom);
        shown.top = std::min(shown.top, placed.clip.top);
    }
    return {matrix, shown};
}

CellMapping _cell_mapping(QPDFPageObjectHelper source, double x, double y, double width, double height)
{
    return _cell_mapping(source, Cell{x, y, width, height});
}

void _prepare_printed_appearances(QPDF& pdf)
{
    QPDFAcroFormDocumentHelper acroform(pdf);
    if (!acroform.hasAcroForm()) {
        return;
    }
    if (!acroform.getNeedAppearances()) {
        // Viewers draw a text field without an appearance from its value all the same.
        for (const QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            for (QPDFAnnotationObjectHelper& widget : acroform.getWidgetAnnotationsForPage(page)) {
                QPDFFormFieldObjectHelper field = acroform.getFieldForAnnotation(widget);
                if (field.getFieldType() == "/Tx" && !widget.getAppearanceDictionary().getKey("/N").isStream() &&
                    !widget.getAppearanceDictionary().getKey("/N").isDictionary()) {
                    _build_text_field_appearance(pdf, field, widget);
                }
            }
        }
        return;
    }
    // QPDF fills a value in by reading the field's old appearance whole, into memory; one that would
    // inflate beyond the bound is refused before that.
    for (const QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        for (QPDFAnnotationObjectHelper& widget : acroform.getWidgetAnnotationsForPage(page)) {
            QPDFObjectHandle appearance = widget.getAppearanceStream("/N");
            if (!appearance.isStream()) {
                continue;
            }
            Pl_Discard discard;
            Bounded bounded(&discard, MAX_APPEARANCE_BYTES);
            pipe_within(appearance, bounded, qpdf_dl_generalized);
        }
    }
    acroform.generateAppearancesIfNeeded();
    // QPDF fills a text field's value into its appearance while the stream is read. A copy into another
    // document takes the stored data without that step, so the filled-in text is stored now.
    for (const QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        for (QPDFAnnotationObjectHelper& widget : acroform.getWidgetAnnotationsForPage(page)) {
            QPDFFormFieldObjectHelper field = acroform.getFieldForAnnotation(widget);
            const std::string type = field.getFieldType();
            // QPDF writes a text in one line at the left, without comb cells or automatic size.
            if (type == "/Tx" && _build_text_field_appearance(pdf, field, widget)) {
                continue;
            }
            if (type != "/Tx" && type != "/Ch") {
                continue;
            }
            QPDFObjectHandle appearance = widget.getAppearanceStream("/N");
            if (!appearance.isStream()) {
                continue;
            }
            Pl_Buffer buffer("appearance");
            Bounded bounded(&buffer, MAX_APPEARANCE_BYTES);
            bool filtered = false;
            const bool read = pipe_within(appearance, bounded, qpdf_dl_generalized, &filtered);
            if (!read || !filtered) {
                // Data QPDF cannot decode cannot have had a value filled in either; it stays as stored.
                continue;
            }
            std::shared_ptr<Buffer> data = buffer.getBufferSharedPointer();
            appearance.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        }
    }
}

void _set_page_box(QPDFPageObjectHelper page, double x, double y, double width, double height)
{
    _set_page_box(page, _box_array(x, y, width, height));
}

void _set_page_box(QPDFPageObjectHelper page, QPDFObjectHandle box)
{
    QPDFObjectHandle dict = page.getObjectHandle();
    for (const char* key : {"/MediaBox", "/CropBox", "/TrimBox"}) {
        dict.replaceKey(key, box);
    }
}

QPDFObjectHandle _box_array(double x, double y, double width, double height)
{
    return number_array({x, y, x + width, y + height});
}

Placement _fit_into_cell(const Box& visible, double x, double y, double width, double height)
{
    return _scale_into_cell(visible, x, y, width, height, PageScale::FIT);
}

Placement _scale_into_cell(const Box& visible, double x, double y, double width, double height, PageScale scale)
{
    const double w = visible.width();
    const double h = visible.height();
    double s = std::min(width / w, height / h);
    if (scale == PageScale::ACTUAL) {
        s = 1;
    } else if (scale == PageScale::FILL) {
        s = std::max(width / w, height / h);
    }
    const double tx = x + (width - w * s) / 2;
    const double ty = y + (height - h * s) / 2;
    return Placement{s, tx, ty, {s, 0, 0, s, tx - s * visible.left, ty - s * visible.bottom}};
}

Box _free_area(const Cell& cell)
{
    const CellInsets& in = cell.insets;
    const double left = cell.fold_on_right ? in.outer : in.fold;
    const double right = cell.fold_on_right ? in.fold : in.outer;
    return {cell.x + left, cell.y + in.bottom, cell.x + cell.width - right, cell.y + cell.height - in.top};
}

namespace {

// The trim fractions of a page as shown, after the page is turned a quarter counter-clockwise: its top
// edge becomes the left one.
Box turned_counter_clockwise(const Box& f)
{
    return {1 - f.top, f.left, 1 - f.bottom, f.right};
}

// The trim fractions of a page as shown, after the page is turned half round.
Box turned_half(const Box& f)
{
    return {1 - f.right, 1 - f.top, 1 - f.left, 1 - f.bottom};
}

Box trimmed(const Box& box, const Box& f)
{
    const double w = box.width();
    const double h = box.height();
    return {box.left + f.left * w, box.bottom + f.bottom * h, box.left + f.right * w, box.bottom + f.top * h};
}

}  // namespace

PagePlacement _page_placement(QPDFPageObjectHelper source, const Cell& cell)
{
    return _page_placement(_page_shape(source), cell);
}

PagePlacement _page_placement(const PageShape& shape, const Cell& cell)
{
    const Box& visible = shape.visible;
    int rotation = shape.rotation;
    Upright turn = upright(visible, rotation);
    std::optional<Box> trim = cell.trim;
    if (cell.turn_landscape && turn.box.width() > turn.box.height()) {
        // A quarter turn counter-clockwise more is three quarters clockwise.
        rotation = (rotation + 270) % 360;
        turn = upright(visible, rotation);
        if (trim) {
            trim = turned_counter_clockwise(*trim);
        }
    }
    if (cell.upside_down) {
        rotation = (rotation + 180) % 360;
        turn = upright(visible, rotation);
        if (trim) {
            trim = turned_half(*trim);
        }
    }
    const Box placed = trim ? trimmed(turn.box, *trim) : turn.box;
    const Box area = _free_area(cell);
    // A moved page is fitted into the area moved with it, so it keeps the scale of the unmoved one.
    const Placement fit =
        _scale_into_cell(placed, area.left + cell.shift, area.bottom, area.width(), area.height(), cell.scale);
    // A box of a few hundred subnormal points is positive, but no scale brings it to the cell's size.
    for (double value : fit.matrix) {
        if (!std::isfinite(value)) {
            throw InvalidValueError(messages::NO_PAGE_FORMAT);
        }
    }
    const double rendered_width = placed.width() * fit.scale;
    const double rendered_height = placed.height() * fit.scale;
    const double unmoved_left = fit.tx - cell.shift;
    // Beyond the fold side of the area, with the shift and without it: creep answers for the difference.
    const auto beyond_fold = [&](double left) {
        return std::max(0.0, cell.fold_on_right ? left + rendered_width - area.right : area.left - left);
    };
    const double cut = cell.shift == 0 ? 0 : std::max(0.0, beyond_fold(fit.tx) - beyond_fold(unmoved_left));
    // A thousandth of a point of rounding is no overflow.
    constexpr double TOLERANCE = 1e-3;
    const bool overflows = rendered_width > area.width() + TOLERANCE || rendered_height > area.height() + TOLERANCE;
    const bool clipped = cell.shift != 0 || overflows || trim.has_value();
    return PagePlacement{visible, rotation, turn.matrix, turn.box, fit, clipped, cut, overflows, area, placed};
}

void _place_page(QPDFPageObjectHelper target, const std::optional<QPDFPageObjectHelper>& source, double x,
                 double y, double width, double height)
{
    _place_page(target, source, Cell{x, y, width, height});
}

std::optional<PagePlacement> _place_page(QPDFPageObjectHelper target,
                                         const std::optional<QPDFPageObjectHelper>& source, const Cell& cell)
{
    std::optional<PageDrawing> drawn = _draw_page(target, source, cell);
    if (!drawn) {
        return std::nullopt;
    }
    _add_content(target, drawn->content);
    return drawn->placement;
}

void _add_content(QPDFPageObjectHelper page, const std::string& content)
{
    if (content.empty()) {
        return;
    }
    constexpr std::size_t WORTH_COMPRESSING = 1024;
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(page.getObjectHandle().getOwningQPDF(), content);
    stream.setFilterOnWrite(content.size() >= WORTH_COMPRESSING);
    page.addPageContents(stream, false);
}

std::optional<PageDrawing> _draw_page(QPDFPageObjectHelper target, const std::optional<QPDFPageObjectHelper>& source,
                                      const Cell& cell)
{
    if (!source) {
        return std::nullopt;
    }
    return _draw_page(target, *source, _page_placement(*source, cell));
}

PageDrawing _draw_page(QPDFPageObjectHelper target, QPDFPageObjectHelper source, const PagePlacement& placement)
{
    QPDF* output = target.getObjectHandle().getOwningQPDF();
    QPDF* input = source.getObjectHandle().getOwningQPDF();
    if (output == nullptr || input == nullptr) {
        throw std::invalid_argument("pages to compose must belong to a document");
    }

    const QPDFObjectHandle form = page_form(*output, source, placement.visible, placement.rotation,
                                            Upright{placement.upright, placement.upright_box});

    QPDFObjectHandle page = target.getObjectHandle();
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) {
        xobjects = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
    }
    int next = 1;
    const std::string name = resources.getUniqueResourceName("/Fx", next);
    xobjects.replaceKey(name, form);

    std::string content = "q ";
    if (placement.clipped) {
        const Box& clip = placement.clip;
        for (double value : {clip.left, clip.bottom, clip.width(), clip.height()}) {
            content += _pdf_number(value) + " ";
        }
        content += "re W n ";
    }
    for (double value : placement.fit.matrix) {
        content += _pdf_number(value) + " ";
    }
    content += "cm " + name + " Do Q\n";
    return PageDrawing{placement, std::move(content)};
}

}  // namespace bindorel::pdf
