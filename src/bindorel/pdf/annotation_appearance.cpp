/*
 * Draws appearance streams for annotations and text fields that would otherwise have none to show.
 * For an annotation, its dictionary is read, one drawing helper per kind writes to a Canvas, and
 * the canvas text, bounds and resources become a form stream under /AP /N of a copy. A text field
 * is laid out here directly, and its widget is changed in place. In both cases the drawing is
 * finished before a dictionary is touched, so a refusal (no value, or false) leaves the annotation
 * as it was.
 */
#include "bindorel/pdf/internal/annotation_appearance.hpp"

#include "bindorel/pdf/internal/appearance_canvas.hpp"
#include "bindorel/pdf/internal/appearance_icons.hpp"
#include "bindorel/pdf/internal/appearance_shapes.hpp"
#include "bindorel/pdf/internal/appearance_text.hpp"
#include "bindorel/pdf/internal/pdf_number.hpp"

#include <qpdf/Constants.h>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bindorel::pdf {

using namespace appearance;

namespace {

bool draws_from_dictionary(const std::string& kind)
{
    // This list and the chain of branches in _with_generated_appearance belong together: the last
    // branch has no test of its own, so a kind added only here would be drawn as a stamp.
    static constexpr std::array<std::string_view, 13> KINDS = {
        "/Highlight", "/Underline", "/StrikeOut", "/Squiggly", "/Ink",      "/Square", "/Circle",
        "/Line",      "/Polygon",   "/PolyLine",  "/FreeText", "/Text",     "/Stamp"};
    return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

QPDFObjectHandle rectangle_array(const Box& box)
{
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(_pdf_number(box.left)), QPDFObjectHandle::newReal(_pdf_number(box.bottom)),
        QPDFObjectHandle::newReal(_pdf_number(box.right)), QPDFObjectHandle::newReal(_pdf_number(box.top))});
}

}  // namespace

// /AS picks one state out of a dictionary of appearances. Where /N is a single stream there is
// nothing to pick, so the name is dropped, on a shallow copy that leaves the document's own
// annotation unchanged. Without /AS, or with a dictionary of states, the annotation comes back as
// it is.
QPDFAnnotationObjectHelper _with_shown_appearance(QPDFAnnotationObjectHelper annotation)
{
    QPDFObjectHandle dict = annotation.getObjectHandle();
    if (!dict.getKey("/AS").isName() || !annotation.getAppearanceDictionary().getKey("/N").isStream()) {
        return annotation;
    }
    QPDFObjectHandle copy = dict.shallowCopy();
    copy.removeKey("/AS");
    return QPDFAnnotationObjectHelper(copy);
}

// Gives a copy of the annotation with a drawn appearance, or no value where nothing is to be
// drawn: another kind, not marked for printing, hidden, already with a normal appearance, no
// usable /Rect, or an empty canvas. The form stream is created in document, which must therefore
// be the one the copy is used with.
std::optional<QPDFAnnotationObjectHelper> _with_generated_appearance(QPDF& document,
                                                                     QPDFAnnotationObjectHelper annotation)
{
    const std::string kind = annotation.getSubtype();
    if (!draws_from_dictionary(kind)) {
        return std::nullopt;
    }
    const int flags = annotation.getFlags();
    if ((flags & an_print) == 0 || (flags & (an_hidden | an_invisible)) != 0 ||
        annotation.getAppearanceStream("/N").isStream()) {
        return std::nullopt;
    }
    QPDFObjectHandle dict = annotation.getObjectHandle();
    const std::optional<Box> rect = rectangle(dict.getKey("/Rect"));
    if (!rect) {
        return std::nullopt;
    }

    Canvas canvas;
    // A missing or unusable /CA counts as opaque, and values outside the range are pulled in, so
    // 1.7 becomes 1. The graphics state has to be written before the drawing, as it affects only
    // what follows it. A highlight multiplies, so that the text beneath stays readable.
    const double opacity = std::clamp(coordinate(dict.getKey("/CA")).value_or(1), 0.0, 1.0);
    canvas.graphics_state(opacity, kind == "/Highlight");
    if (kind == "/Highlight" || kind == "/Underline" || kind == "/StrikeOut" || kind == "/Squiggly") {
        draw_text_markup(canvas, dict, *rect, kind);
    } else if (kind == "/Ink") {
        draw_ink(canvas, dict);
    } else if (kind == "/Square" || kind == "/Circle") {
        draw_shape(canvas, dict, *rect, kind == "/Circle");
    } else if (kind == "/Line") {
        draw_line(canvas, dict);
    } else if (kind == "/Polygon") {
        draw_polygon(canvas, dict);
    } else if (kind == "/PolyLine") {
        draw_open_path(canvas, dict, points(dict.getKey("/Vertices")));
    } else if (kind == "/FreeText") {
        draw_free_text(canvas, document, dict, *rect);
    } else if (kind == "/Text") {
        draw_note_icon(canvas, dict, *rect);
    } else {
        draw_stamp(canvas, dict, *rect);
    }
    if (canvas.empty()) {
        return std::nullopt;
    }

    // The drawing uses page coordinates. With /BBox and /Rect both set to the canvas bounds, a
    // viewer fits the one to the other without shifting or scaling, and strokes that reach beyond
    // the old /Rect are not clipped. Changing only one of the two would move or stretch the
    // drawing.
    const Box& bounds = canvas.bounds();
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&document, canvas.text());
    QPDFObjectHandle form_dict = form.getDict();
    form_dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form_dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form_dict.replaceKey("/BBox", rectangle_array(bounds));
    form_dict.replaceKey("/Resources", canvas.resources());

    QPDFObjectHandle copy = dict.shallowCopy();
    QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
    appearances.replaceKey("/N", form);
    copy.replaceKey("/AP", appearances);
    // The new /N is a single stream, so a leftover state name would have nothing to select.
    copy.removeKey("/AS");
    copy.replaceKey("/Rect", rectangle_array(bounds));
    return QPDFAnnotationObjectHelper(copy);
}

// Lays out the field's value in the widget's own coordinates, with the origin at its lower left
// corner, and sets the result as the widget's /AP. Returns false, with the widget's dictionary
// unchanged, for a missing or empty rectangle, a rotated widget, a value that is no string, or a
// stream over the size limit.
bool _build_text_field_appearance(QPDF& document, QPDFFormFieldObjectHelper field,
                                  QPDFAnnotationObjectHelper widget)
{
    QPDFObjectHandle dict = widget.getObjectHandle();
    const std::optional<Box> rect = rectangle(dict.getKey("/Rect"));
    QPDFObjectHandle characteristics = dict.getKey("/MK");
    const double rotation =
        characteristics.isDictionary() ? coordinate(characteristics.getKey("/R")).value_or(0) : 0;
    QPDFObjectHandle value = field.getInheritableFieldValue("/V");
    if (!rect || rect->width() <= 0 || rect->height() <= 0 || rotation != 0 || !value.isString()) {
        return false;
    }
    // The PDF standard counts flag bits from 1, so its bit 13 is 1 << 12 here.
    constexpr int MULTILINE = 1 << 12;
    constexpr int PASSWORD = 1 << 13;
    constexpr int COMB = 1 << 24;
    const int flags = field.getFlags();
    std::string text = value.getUTF8Value();
    // One asterisk stands for each character. This comes before the font is chosen and the text
    // measured, so the value itself reaches neither.
    if ((flags & PASSWORD) != 0) {
        text.assign(_characters(text).size(), '*');
    }
    const DefaultAppearance look = parse_default_appearance(field.getDefaultAppearance());
    const Font font = font_for(document, look.font, text);
    const double width = rect->width();
    const double height = rect->height();
    // Only a border style gives the field a border that takes room from the text.
    QPDFObjectHandle style = dict.getKey("/BS");
    const Border border = border_of(dict);
    const double inset = style.isDictionary() ? border.width : 0;
    const double padding = 2 + inset;

    Canvas canvas;
    canvas.op("/Tx BMC");
    if (characteristics.isDictionary()) {
        const Colour background = colour_of(characteristics.getKey("/BG"));
        if (background.present()) {
            canvas.colour(background, false);
            canvas.op("0 0 " + _pdf_number(width) + " " + _pdf_number(height) + " re f");
        }
        const Colour frame = colour_of(characteristics.getKey("/BC"));
        if (frame.present() && style.isDictionary() && border.width > 0) {
            canvas.colour(frame, true);
            canvas.stroke_style(border);
            // A stroke is centred on its path, so the path runs half a border width inside the
            // edge: a border of 2 starts at 1, 1 and is width - 2 wide.
            canvas.point({border.width / 2, border.width / 2});
            canvas.number(width - border.width);
            canvas.number(height - border.width);
            canvas.op("re S");
        }
    }
    // Clips the text to the area inside the border; the Q after ET lifts the clip again.
    canvas.op("q");
    canvas.point({inset, inset});
    canvas.number(width - 2 * inset);
    canvas.number(height - 2 * inset);
    canvas.op("re W n");

    // The widest character of the standard sans serif, which a comb's cell must hold.
    constexpr double WIDEST = 944;
    // A comb needs a usable /MaxLen, since that gives the number of cells; without one, or with
    // the multiline or password flag, the text is set as ordinary text.
    const std::optional<double> max_length = coordinate(field.getInheritableFieldValue("/MaxLen"));
    const bool comb = (flags & COMB) != 0 && (flags & (MULTILINE | PASSWORD)) == 0 && max_length &&
                      *max_length >= 1 && *max_length <= 10000;
    const bool multiline = (flags & MULTILINE) != 0;
    const double room = width - 4 * inset;
    double size = look.size;
    // Size 0 asks for a fitting size. With height 20, inset 1 and width 104, the height allows 18
    // and the room is 100; a text 10 wide at size 1 thus gets size 10. A comb of 10 cells counts
    // as 9.44 wide whatever its text, giving 10.59, rounded down to 10. Multiline text starts from
    // 12, and the result is at least 1.
    if (size <= 0) {
        size = multiline ? 12 : height - 2 * inset;
        const double natural = comb ? WIDEST * std::floor(*max_length) / 1000 : font.width(text, 1);
        if (!multiline && natural > 0) {
            size = std::min(size, room / natural);
        }
        size = std::max(std::floor(size), 1.0);
    }
    canvas.resource("/Font", font.name, font.dictionary);
    canvas.op("BT");
    canvas.raw(font.name + " ");
    canvas.number(size);
    canvas.op("Tf");
    canvas.colour(look.colour, false);
    const int quadding = field.getQuadding();
    // Each call sets the whole text matrix, so x and baseline are measured from the widget's
    // corner and not from the previous line.
    const auto show = [&](const std::string& line, double x, double baseline) {
        canvas.raw("1 0 0 1 ");
        canvas.number(x);
        canvas.number(baseline);
        canvas.op("Tm");
        canvas.op(font.shaped ? font.shown(line, size) : literal_string(line) + " Tj");
    };
    const auto aligned = [&](const std::string& line) {
        const double line_width = font.width(line, size);
        return quadding == 1 ? (width - line_width) / 2 : quadding == 2 ? width - padding - line_width : padding;
    };
    if (comb) {
        const auto cells = static_cast<std::size_t>(*max_length);
        const double cell = width / static_cast<double>(cells);
        const double baseline = (height - 0.8 * size) / 2;
        std::vector<std::string> characters;
        if (font.shaped) {
            characters = _characters(text);
        } else {
            for (char c : text) {
                characters.emplace_back(1, c);
            }
        }
        // Characters beyond the last cell are dropped. Each one is centred in its cell: with cells
        // 20 wide, a third character 8 wide starts at 40 + 6 = 46.
        for (std::size_t i = 0; i < characters.size() && i < cells; ++i) {
            show(characters[i], cell * static_cast<double>(i) + (cell - font.width(characters[i], size)) / 2,
                 baseline);
        }
    } else if (multiline) {
        double baseline = height - padding - size * 0.97;
        for (const std::string& line : wrapped_lines(text, font, size, room)) {
            // Stops once a line lies wholly below the field. With height 40, padding 2 and size 12
            // the baselines are 26.36, 14.36, 2.36 and -9.64; the fourth line is still written,
            // partly clipped, and the next, at -21.64, ends the loop.
            if (baseline + size < 0) {
                break;
            }
            show(line, aligned(line), baseline);
            baseline -= size;
        }
    } else {
        show(text, aligned(text), (height - 0.8 * size) / 2);
    }
    canvas.op("ET");
    canvas.op("Q");
    canvas.op("EMC");
    font.add_shaped_fonts(canvas, document);
    // The canvas stops taking text once it is past the limit, so a stream longer than that may
    // break off in the middle and must not be used.
    if (canvas.text().size() > MAX_GENERATED_BYTES) {
        return false;
    }

    QPDFObjectHandle form = QPDFObjectHandle::newStream(&document, canvas.text());
    QPDFObjectHandle form_dict = form.getDict();
    form_dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form_dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form_dict.replaceKey("/BBox", rectangle_array({0, 0, width, height}));
    form_dict.replaceKey("/Resources", canvas.resources());
    QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
    appearances.replaceKey("/N", form);
    dict.replaceKey("/AP", appearances);
    return true;
}

}  // namespace bindorel::pdf
