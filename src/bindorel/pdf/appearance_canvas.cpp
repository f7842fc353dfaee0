/*
 * Reads numbers, points, boxes, colours and borders out of PDF objects, and collects drawing
 * operators with the bounds and resources they need. The readers turn malformed input into an
 * empty result or a default, so that the drawing code works with finite, limited numbers. Canvas
 * appends to one text, and each path point also widens the bounds by the current margin. The order
 * of calls therefore matters: stroke_style before the path it applies to, and freeze_bounds before
 * points given in another coordinate system.
 */
#include "bindorel/pdf/internal/appearance_canvas.hpp"

#include "bindorel/pdf/internal/pdf_number.hpp"

#include <algorithm>
#include <array>

namespace bindorel::pdf::appearance {
namespace {

// Cubic Bézier handles for a quarter of a circle.
constexpr double KAPPA = 0.5522847498307936;

// An empty, negative or all-zero pattern gives an empty one, which stroke_style draws as a solid
// line.
std::vector<double> dash_pattern(QPDFObjectHandle array)
{
    std::vector<double> dash = numbers(array);
    const bool usable = !dash.empty() && std::all_of(dash.begin(), dash.end(), [](double d) { return d >= 0; }) &&
                        std::any_of(dash.begin(), dash.end(), [](double d) { return d > 0; });
    return usable ? dash : std::vector<double>{};
}

}  // namespace

// Gives no value for anything but a finite number within MAX_COORDINATE on either side of zero, so
// callers can calculate with the result without further checks.
std::optional<double> coordinate(QPDFObjectHandle item)
{
    if (!item.isNumber()) {
        return std::nullopt;
    }
    const double value = item.getNumericValue();
    if (!std::isfinite(value) || std::abs(value) > MAX_COORDINATE) {
        return std::nullopt;
    }
    return value;
}

// All or nothing: one unusable item empties the whole list. Skipping it instead would shift the
// numbers after it, so that [10 null 30 40] would pair 10 with 30.
std::vector<double> numbers(QPDFObjectHandle array)
{
    std::vector<double> values;
    if (!array.isArray()) {
        return values;
    }
    const int count = array.getArrayNItems();
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::optional<double> value = coordinate(array.getArrayItem(i));
        if (!value) {
            return {};
        }
        values.push_back(*value);
    }
    return values;
}

std::vector<Point> points(QPDFObjectHandle array)
{
    const std::vector<double> values = numbers(array);
    std::vector<Point> result;
    result.reserve(values.size() / 2);
    // A last number without a partner is ignored: five numbers give two points.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        result.push_back({values[i], values[i + 1]});
    }
    return result;
}

// The corners may come in any order: [200 100 50 300] gives left 50, bottom 100, right 200, top
// 300. A box without width or height is passed on, so callers that divide by its size must check.
std::optional<Box> rectangle(QPDFObjectHandle array)
{
    const std::vector<double> v = numbers(array);
    if (v.size() != 4) {
        return std::nullopt;
    }
    return Box{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// The number of components chooses the colour space: 1 is grey, 3 is RGB, 4 is CMYK. Any other
// number, a missing array included, gives a colour without components. Canvas::colour uses the
// same count as its index.
Colour colour_of(QPDFObjectHandle array)
{
    std::vector<double> values = numbers(array);
    if (values.size() != 1 && values.size() != 3 && values.size() != 4) {
        return {};
    }
    for (double& value : values) {
        value = std::clamp(value, 0.0, 1.0);
    }
    return {values};
}

// A /BS dictionary wins over /Border even where it names no width. A missing or negative width
// leaves the default of Border in place, and a dashed style without its own pattern gets dashes of
// 3.
Border border_of(QPDFObjectHandle annotation)
{
    Border border;
    QPDFObjectHandle style = annotation.getKey("/BS");
    if (style.isDictionary()) {
        if (std::optional<double> width = coordinate(style.getKey("/W")); width && *width >= 0) {
            border.width = *width;
        }
        QPDFObjectHandle kind = style.getKey("/S");
        if (kind.isName() && kind.getName() == "/D") {
            border.dash = style.hasKey("/D") ? dash_pattern(style.getKey("/D")) : std::vector<double>{3};
        }
        return border;
    }
    QPDFObjectHandle old = annotation.getKey("/Border");
    if (old.isArray() && old.getArrayNItems() >= 3) {
        if (std::optional<double> width = coordinate(old.getArrayItem(2)); width && *width >= 0) {
            border.width = *width;
        }
        if (old.getArrayNItems() >= 4) {
            border.dash = dash_pattern(old.getArrayItem(3));
        }
    }
    return border;
}

// The limit is tested before appending, so the text can pass it once and then stays above it. A
// size over MAX_GENERATED_BYTES thus tells a caller that output may have been dropped. The
// trailing space separates operands.
void Canvas::number(double value)
{
    if (text_.size() > MAX_GENERATED_BYTES) {
        return;
    }
    // A ten-thousandth of a point is far below what any device resolves.
    text_ += _pdf_number(std::round(value * 10000) / 10000);
    text_ += ' ';
}

void Canvas::op(std::string_view text)
{
    if (text_.size() > MAX_GENERATED_BYTES) {
        return;
    }
    text_ += text;
    text_ += '\n';
}

void Canvas::point(Point p)
{
    number(p.x);
    number(p.y);
    include(p);
}

void Canvas::move(Point p)
{
    point(p);
    op("m");
}

void Canvas::line(Point p)
{
    point(p);
    op("l");
}

// The control points count towards the bounds too. A Bézier curve stays within the hull of its
// four points, so the bounds may be too large but do not cut the curve.
void Canvas::curve(Point a, Point b, Point c)
{
    point(a);
    point(b);
    point(c);
    op("c");
}

// Four quarter curves, anticlockwise from the rightmost point. With a radius of 10, each handle is
// 5.52 long.
void Canvas::ellipse(Point centre, double rx, double ry)
{
    const double kx = rx * KAPPA;
    const double ky = ry * KAPPA;
    move({centre.x + rx, centre.y});
    curve({centre.x + rx, centre.y + ky}, {centre.x + kx, centre.y + ry}, {centre.x, centre.y + ry});
    curve({centre.x - kx, centre.y + ry}, {centre.x - rx, centre.y + ky}, {centre.x - rx, centre.y});
    curve({centre.x - rx, centre.y - ky}, {centre.x - kx, centre.y - ry}, {centre.x, centre.y - ry});
    curve({centre.x + kx, centre.y - ry}, {centre.x + rx, centre.y - ky}, {centre.x + rx, centre.y});
    op("h");
}

void Canvas::rounded_rectangle(const Box& box, double radius)
{
    // The radius is held to half the shorter side, so that opposite corners do not overlap: 8 in a
    // box 10 high becomes 5. k is the distance of a handle from the corner, 4.48 for a radius of
    // 10.
    const double r = std::min({radius, box.width() / 2, box.height() / 2});
    const double k = r * (1 - KAPPA);
    move({box.left + r, box.bottom});
    line({box.right - r, box.bottom});
    curve({box.right - k, box.bottom}, {box.right, box.bottom + k}, {box.right, box.bottom + r});
    line({box.right, box.top - r});
    curve({box.right, box.top - k}, {box.right - k, box.top}, {box.right - r, box.top});
    line({box.left + r, box.top});
    curve({box.left + k, box.top}, {box.left, box.top - k}, {box.left, box.top - r});
    line({box.left, box.bottom + r});
    curve({box.left, box.bottom + k}, {box.left + k, box.bottom}, {box.left + r, box.bottom});
    op("h");
}

void Canvas::colour(const Colour& colour, bool stroking)
{
    // Indexed by the number of components, so there must be no more than 4; the unused counts hold
    // an empty operator.
    static constexpr std::array<const char*, 5> FILL = {"", "g", "", "rg", "k"};
    static constexpr std::array<const char*, 5> STROKE = {"", "G", "", "RG", "K"};
    for (double component : colour.components) {
        number(component);
    }
    op((stroking ? STROKE : FILL)[colour.components.size()]);
}

void Canvas::stroke_style(const Border& border)
{
    number(border.width);
    op("w");
    if (!border.dash.empty()) {
        text_ += '[';
        for (double d : border.dash) {
            number(d);
        }
        text_ += "] 0 d\n";
    }
    // Room for what a stroke puts outside its path, such as pointed corners: a width of 2 gives
    // 17. The margin only grows, and points included earlier do not get it.
    margin_ = std::max(margin_, border.width * 8 + 1);
}

// Writes nothing for an opaque, normally blended drawing. The state has one fixed name, so a
// second call would replace the entry that the first one's operator refers to; call it once per
// canvas.
void Canvas::graphics_state(double opacity, bool multiply)
{
    if (opacity >= 1 && !multiply) {
        return;
    }
    QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
    state.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    if (opacity < 1) {
        const QPDFObjectHandle alpha = QPDFObjectHandle::newReal(_pdf_number(std::max(opacity, 0.0)));
        state.replaceKey("/CA", alpha);
        state.replaceKey("/ca", alpha);
    }
    if (multiply) {
        state.replaceKey("/BM", QPDFObjectHandle::newName("/Multiply"));
    }
    resource("/ExtGState", "/GS0", state);
    op("/GS0 gs");
}

void Canvas::resource(const std::string& category, const std::string& name, QPDFObjectHandle value)
{
    QPDFObjectHandle group = resources_.getKey(category);
    if (!group.isDictionary()) {
        group = QPDFObjectHandle::newDictionary();
        resources_.replaceKey(category, group);
    }
    // The handle shares its dictionary with the entry in resources_, so this changes the stored
    // group. An existing name is overwritten.
    group.replaceKey(name, value);
}

void Canvas::include(Point p)
{
    if (frozen_) {
        return;
    }
    bounds_.left = std::min(bounds_.left, p.x - margin_);
    bounds_.bottom = std::min(bounds_.bottom, p.y - margin_);
    bounds_.right = std::max(bounds_.right, p.x + margin_);
    bounds_.top = std::max(bounds_.top, p.y + margin_);
}

// Unlike a point, a box is taken as it is, without the margin.
void Canvas::include(const Box& box)
{
    if (frozen_) {
        return;
    }
    bounds_.left = std::min(bounds_.left, box.left);
    bounds_.bottom = std::min(bounds_.bottom, box.bottom);
    bounds_.right = std::max(bounds_.right, box.right);
    bounds_.top = std::max(bounds_.top, box.top);
}

// Adds no separator; the caller's text must bring its own space.
void Canvas::raw(const std::string& text)
{
    if (text_.size() <= MAX_GENERATED_BYTES) {
        text_ += text;
    }
}
// Ends the current path in each case: with neither fill nor stroke, n discards it, and the canvas
// is not told that something was drawn.
void paint(Canvas& canvas, bool fill, bool stroke)
{
    if (fill && stroke) {
        canvas.op("B");
    } else if (fill) {
        canvas.op("f");
    } else if (stroke) {
        canvas.op("S");
    } else {
        canvas.op("n");
        return;
    }
    canvas.drawn();
}

std::string name_of(QPDFObjectHandle value)
{
    return value.isName() ? value.getName() : std::string();
}

// Falls back to rect where /RD is not four numbers, has a negative one, or leaves no area: 12 and
// 8 taken from a width of 20 would leave 0.
Box inner_rectangle(QPDFObjectHandle annotation, const Box& rect)
{
    const std::vector<double> rd = numbers(annotation.getKey("/RD"));
    if (rd.size() != 4 || std::any_of(rd.begin(), rd.end(), [](double d) { return d < 0; }) ||
        rd[0] + rd[2] >= rect.width() || rd[1] + rd[3] >= rect.height()) {
        return rect;
    }
    return {rect.left + rd[0], rect.bottom + rd[1], rect.right - rd[2], rect.top - rd[3]};
}

}  // namespace bindorel::pdf::appearance
