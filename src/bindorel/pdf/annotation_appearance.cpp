#include "bindorel/pdf/internal/annotation_appearance.hpp"

#include "bindorel/pdf/internal/bounded.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/shaped_text.hpp"

#include <qpdf/Constants.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bindorel::pdf {
namespace {

// Coordinates beyond this lie far outside any page; an annotation that holds them draws nothing there.
constexpr double MAX_COORDINATE = 1e7;
// What a generated appearance may hold; one that would grow beyond, from coordinates no real
// annotation has, is not drawn at all.
constexpr std::size_t MAX_GENERATED_BYTES = std::size_t{16} << 20;
// The largest font program of a form's own that generated text takes glyphs from.
constexpr std::size_t MAX_FONT_PROGRAM_BYTES = std::size_t{32} << 20;
// Cubic Bézier handles for a quarter of a circle.
constexpr double KAPPA = 0.5522847498307936;

// Advance widths in thousandths of an em for the WinAnsi codes 32 to 255 of the standard fonts that
// generated appearances use (the metrics of their free metric-compatible equivalents).
constexpr std::array<unsigned short, 224> HELVETICA_WIDTHS = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 350,
    556, 350, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};
constexpr std::array<unsigned short, 224> HELVETICA_BOLD_WIDTHS = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 350,
    556, 350, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

struct Point {
    double x;
    double y;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
double length(Point a) { return std::hypot(a.x, a.y); }
Point unit(Point a)
{
    const double l = length(a);
    return l > 0 ? a * (1 / l) : Point{0, 0};
}
// a turned a quarter counter-clockwise.
Point normal(Point a) { return {-a.y, a.x}; }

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

// The numbers of an array; empty when it is none or holds anything but usable numbers.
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
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        result.push_back({values[i], values[i + 1]});
    }
    return result;
}

std::optional<Box> rectangle(QPDFObjectHandle array)
{
    const std::vector<double> v = numbers(array);
    if (v.size() != 4) {
        return std::nullopt;
    }
    return Box{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// A colour as an annotation holds it (/C, /IC): 1, 3 or 4 components for gray, RGB or CMYK; any other
// length, and no array, is no colour, which paints nothing.
struct Colour {
    std::vector<double> components;
    bool present() const { return !components.empty(); }
};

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

// The width and dash pattern of an annotation's border: /BS before /Border, 1 point solid without
// either.
struct Border {
    double width = 1;
    std::vector<double> dash;
};

std::vector<double> dash_pattern(QPDFObjectHandle array)
{
    std::vector<double> dash = numbers(array);
    const bool usable = !dash.empty() && std::all_of(dash.begin(), dash.end(), [](double d) { return d >= 0; }) &&
                        std::any_of(dash.begin(), dash.end(), [](double d) { return d > 0; });
    return usable ? dash : std::vector<double>{};
}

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

// Appearance content in the page's default coordinates, with the resources it names and the bounds of
// what it draws.
class Canvas {
public:
    void number(double value)
    {
        if (text_.size() > MAX_GENERATED_BYTES) {
            return;
        }
        // A ten-thousandth of a point is far below what any device resolves.
        text_ += _pdf_number(std::round(value * 10000) / 10000);
        text_ += ' ';
    }
    void op(std::string_view text)
    {
        if (text_.size() > MAX_GENERATED_BYTES) {
            return;
        }
        text_ += text;
        text_ += '\n';
    }
    void point(Point p)
    {
        number(p.x);
        number(p.y);
        include(p);
    }
    void move(Point p)
    {
        point(p);
        op("m");
    }
    void line(Point p)
    {
        point(p);
        op("l");
    }
    void curve(Point a, Point b, Point c)
    {
        point(a);
        point(b);
        point(c);
        op("c");
    }
    void ellipse(Point centre, double rx, double ry)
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
    void rounded_rectangle(const Box& box, double radius)
    {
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
    void colour(const Colour& colour, bool stroking)
    {
        static constexpr std::array<const char*, 5> FILL = {"", "g", "", "rg", "k"};
        static constexpr std::array<const char*, 5> STROKE = {"", "G", "", "RG", "K"};
        for (double component : colour.components) {
            number(component);
        }
        op((stroking ? STROKE : FILL)[colour.components.size()]);
    }
    // Line width and dash pattern for the strokes that follow; the bounds grow by what a stroke of
    // that width, its line endings included, can reach beyond its path.
    void stroke_style(const Border& border)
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
        margin_ = std::max(margin_, border.width * 8 + 1);
    }
    void graphics_state(double opacity, bool multiply)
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
    void resource(const std::string& category, const std::string& name, QPDFObjectHandle value)
    {
        QPDFObjectHandle group = resources_.getKey(category);
        if (!group.isDictionary()) {
            group = QPDFObjectHandle::newDictionary();
            resources_.replaceKey(category, group);
        }
        group.replaceKey(name, value);
    }
    // While frozen, drawing in a design space of its own leaves the bounds alone.
    void freeze_bounds() { frozen_ = true; }
    void thaw_bounds() { frozen_ = false; }
    void include(Point p)
    {
        if (frozen_) {
            return;
        }
        bounds_.left = std::min(bounds_.left, p.x - margin_);
        bounds_.bottom = std::min(bounds_.bottom, p.y - margin_);
        bounds_.right = std::max(bounds_.right, p.x + margin_);
        bounds_.top = std::max(bounds_.top, p.y + margin_);
    }
    // A box taken in exactly: a drawing that fills the annotation's rectangle keeps that rectangle,
    // whose upper left corner an annotation that does not turn with the page turns about.
    void include(const Box& box)
    {
        if (frozen_) {
            return;
        }
        bounds_.left = std::min(bounds_.left, box.left);
        bounds_.bottom = std::min(bounds_.bottom, box.bottom);
        bounds_.right = std::max(bounds_.right, box.right);
        bounds_.top = std::max(bounds_.top, box.top);
    }
    void raw(const std::string& text)
    {
        if (text_.size() <= MAX_GENERATED_BYTES) {
            text_ += text;
        }
    }

    bool full() const { return text_.size() > MAX_GENERATED_BYTES; }
    bool empty() const { return !drawn_ || full(); }
    void drawn() { drawn_ = true; }
    const std::string& text() const { return text_; }
    const Box& bounds() const { return bounds_; }
    QPDFObjectHandle resources() const { return resources_; }

private:
    std::string text_;
    Box bounds_{MAX_COORDINATE, MAX_COORDINATE, -MAX_COORDINATE, -MAX_COORDINATE};
    double margin_ = 1;
    bool drawn_ = false;
    bool frozen_ = false;
    QPDFObjectHandle resources_ = QPDFObjectHandle::newDictionary();
};

// Paints the current path with the colours there are: filled with fill, stroked with stroke (when
// the border has a width). Nothing, and no path left behind, when neither applies.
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

// The quadrilaterals of a text markup: /QuadPoints in groups of eight numbers, each upper left, upper
// right, lower left, lower right as writers store them; the rectangle when there are none.
struct Quad {
    Point upper_left, upper_right, lower_left, lower_right;
};

std::vector<Quad> quads_of(QPDFObjectHandle annotation, const Box& rect)
{
    const std::vector<Point> p = points(annotation.getKey("/QuadPoints"));
    std::vector<Quad> quads;
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        quads.push_back({p[i], p[i + 1], p[i + 2], p[i + 3]});
    }
    if (quads.empty()) {
        quads.push_back({{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom},
                         {rect.right, rect.bottom}});
    }
    return quads;
}

void draw_text_markup(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect, const std::string& kind)
{
    const Colour colour = colour_of(annotation.getKey("/C"));
    if (!colour.present()) {
        return;
    }
    const bool highlight = kind == "/Highlight";
    Border line;
    line.width = 1;
    if (!highlight) {
        canvas.stroke_style(line);
    }
    canvas.colour(colour, !highlight);
    for (const Quad& q : quads_of(annotation, rect)) {
        if (canvas.full()) {
            return;
        }
        const Point along = unit(q.lower_right - q.lower_left);
        const Point up = q.upper_left - q.lower_left;
        const double height = length(up);
        if (length(along) == 0 || height == 0) {
            continue;
        }
        if (highlight) {
            // The ends bulge outwards, as a marker's stroke does.
            const Point bulge = along * (height / 4);
            canvas.move(q.lower_left);
            canvas.line(q.lower_right);
            canvas.curve(q.lower_right + bulge, q.upper_right + bulge, q.upper_right);
            canvas.line(q.upper_left);
            canvas.curve(q.upper_left - bulge, q.lower_left - bulge, q.lower_left);
            canvas.op("h");
            paint(canvas, true, false);
        } else if (kind == "/Underline") {
            canvas.move(q.lower_left);
            canvas.line(q.lower_right);
            paint(canvas, false, true);
        } else if (kind == "/StrikeOut") {
            canvas.move((q.lower_left + q.upper_left) * 0.5);
            canvas.line((q.lower_right + q.upper_right) * 0.5);
            paint(canvas, false, true);
        } else {
            // Squiggly: a zigzag of two-point steps in the lowest fifth of the quadrilateral.
            const Point lift = unit(up);
            const double low = line.width / 2;
            const double high = std::max(height / 5 - line.width / 2, low);
            const double span = length(q.lower_right - q.lower_left);
            const int steps = static_cast<int>(std::min(std::ceil(span / 2), 100000.0));
            canvas.move(q.lower_left + lift * high);
            for (int step = 1; step <= steps && !canvas.full(); ++step) {
                const double at = std::min(step * 2.0, span);
                canvas.line(q.lower_left + along * at + lift * (step % 2 == 1 ? low : high));
            }
            paint(canvas, false, true);
        }
    }
}

bool stroke_colour(Canvas& canvas, QPDFObjectHandle annotation, const Border& border)
{
    const Colour colour = colour_of(annotation.getKey("/C"));
    if (!colour.present() || border.width <= 0) {
        return false;
    }
    canvas.colour(colour, true);
    canvas.stroke_style(border);
    return true;
}

bool fill_colour(Canvas& canvas, QPDFObjectHandle annotation)
{
    const Colour colour = colour_of(annotation.getKey("/IC"));
    if (!colour.present()) {
        return false;
    }
    canvas.colour(colour, false);
    return true;
}

void draw_ink(Canvas& canvas, QPDFObjectHandle annotation)
{
    const Border border = border_of(annotation);
    if (!stroke_colour(canvas, annotation, border)) {
        return;
    }
    canvas.op("1 J 1 j");
    QPDFObjectHandle paths = annotation.getKey("/InkList");
    if (!paths.isArray()) {
        return;
    }
    for (QPDFObjectHandle path : paths.aitems()) {
        const std::vector<Point> p = points(path);
        if (p.empty()) {
            continue;
        }
        canvas.move(p.front());
        for (std::size_t i = 1; i < p.size(); ++i) {
            canvas.line(p[i]);
        }
        if (p.size() == 1) {
            canvas.line(p.front());
        }
        paint(canvas, false, true);
    }
}

// The rectangle inside which a square, circle or free text is drawn: /Rect less /RD.
Box inner_rectangle(QPDFObjectHandle annotation, const Box& rect)
{
    const std::vector<double> rd = numbers(annotation.getKey("/RD"));
    if (rd.size() != 4 || std::any_of(rd.begin(), rd.end(), [](double d) { return d < 0; }) ||
        rd[0] + rd[2] >= rect.width() || rd[1] + rd[3] >= rect.height()) {
        return rect;
    }
    return {rect.left + rd[0], rect.bottom + rd[1], rect.right - rd[2], rect.top - rd[3]};
}

void draw_shape(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect, bool circle)
{
    const Border border = border_of(annotation);
    const bool stroke = stroke_colour(canvas, annotation, border);
    const bool fill = fill_colour(canvas, annotation);
    const Box outer = inner_rectangle(annotation, rect);
    // The border lies inside the rectangle.
    const double inset = stroke ? border.width / 2 : 0;
    const Box box{outer.left + inset, outer.bottom + inset, outer.right - inset, outer.top - inset};
    if (box.width() <= 0 || box.height() <= 0 || (!fill && !stroke)) {
        return;
    }
    if (circle) {
        canvas.ellipse({(box.left + box.right) / 2, (box.bottom + box.top) / 2}, box.width() / 2, box.height() / 2);
    } else {
        canvas.point({box.left, box.bottom});
        canvas.number(box.width());
        canvas.number(box.height());
        canvas.include(Point{box.right, box.top});
        canvas.op("re");
    }
    paint(canvas, fill, stroke);
}

// A line ending (/LE) at tip, for a line that leaves tip in direction inward; closed endings are
// filled with the interior colour where there is one. Sizes follow the line's width.
void draw_line_ending(Canvas& canvas, const std::string& kind, Point tip, Point inward, double width, bool fill)
{
    const Point d = unit(inward);
    const Point n = normal(d);
    const double half = 3 * width;
    const double arrow = 6 * width;
    const double spread = arrow * std::tan(M_PI / 6);
    // Squares, circles and diamonds end where the line ends, lying on it.
    const Point centre = tip + d * half;
    if (kind == "/Square") {
        canvas.move(centre - d * half - n * half);
        canvas.line(centre + d * half - n * half);
        canvas.line(centre + d * half + n * half);
        canvas.line(centre - d * half + n * half);
        canvas.op("h");
        paint(canvas, fill, true);
    } else if (kind == "/Circle") {
        canvas.ellipse(centre, half, half);
        paint(canvas, fill, true);
    } else if (kind == "/Diamond") {
        canvas.move(centre - d * half);
        canvas.line(centre + n * half);
        canvas.line(centre + d * half);
        canvas.line(centre - n * half);
        canvas.op("h");
        paint(canvas, fill, true);
    } else if (kind == "/OpenArrow" || kind == "/ClosedArrow" || kind == "/ROpenArrow" ||
               kind == "/RClosedArrow") {
        // A reversed arrow opens away from the line.
        const Point back = kind[1] == 'R' ? d * -arrow : d * arrow;
        canvas.move(tip + back + n * spread);
        canvas.line(tip);
        canvas.line(tip + back - n * spread);
        if (kind.find("Closed") != std::string::npos) {
            canvas.op("h");
            paint(canvas, fill, true);
        } else {
            paint(canvas, false, true);
        }
    } else if (kind == "/Butt") {
        canvas.move(tip - n * half);
        canvas.line(tip + n * half);
        paint(canvas, false, true);
    } else if (kind == "/Slash") {
        // Sixty degrees from the line, leaning the same way at both ends.
        const Point slant = unit(d * 0.5 + n * (std::sqrt(3.0) / 2)) * (half * 1.2);
        canvas.move(tip - slant);
        canvas.line(tip + slant);
        paint(canvas, false, true);
    }
}

std::pair<std::string, std::string> line_endings(QPDFObjectHandle annotation)
{
    QPDFObjectHandle endings = annotation.getKey("/LE");
    if (!endings.isArray() || endings.getArrayNItems() < 2) {
        return {};
    }
    return {name_of(endings.getArrayItem(0)), name_of(endings.getArrayItem(1))};
}

// Draws the open path through p with the annotation's line endings at its first and last point.
void draw_open_path(Canvas& canvas, QPDFObjectHandle annotation, const std::vector<Point>& p)
{
    const Border border = border_of(annotation);
    if (p.size() < 2 || !stroke_colour(canvas, annotation, border)) {
        return;
    }
    const bool fill = fill_colour(canvas, annotation);
    canvas.move(p.front());
    for (std::size_t i = 1; i < p.size(); ++i) {
        canvas.line(p[i]);
    }
    paint(canvas, false, true);
    const auto [start, end] = line_endings(annotation);
    if (start.empty() && end.empty()) {
        return;
    }
    // Endings are drawn solid.
    canvas.op("[] 0 d");
    draw_line_ending(canvas, start, p[0], p[1] - p[0], border.width, fill);
    draw_line_ending(canvas, end, p.back(), p[p.size() - 2] - p.back(), border.width, fill);
}

void draw_line(Canvas& canvas, QPDFObjectHandle annotation)
{
    std::vector<Point> p = points(annotation.getKey("/L"));
    if (p.size() != 2) {
        return;
    }
    // Leader lines: the line drawn at a distance /LL from its points, joined to them by lines that
    // reach /LLE beyond it.
    const double leader = coordinate(annotation.getKey("/LL")).value_or(0);
    const double extension = std::max(coordinate(annotation.getKey("/LLE")).value_or(0), 0.0);
    if (leader != 0) {
        const Point n = normal(unit(p[1] - p[0]));
        const Point offset = n * leader;
        const Point beyond = n * (leader + (leader > 0 ? extension : -extension));
        const Border border = border_of(annotation);
        if (stroke_colour(canvas, annotation, border)) {
            for (const Point& end : p) {
                canvas.move(end);
                canvas.line(end + beyond);
            }
            paint(canvas, false, true);
        }
        p[0] = p[0] + offset;
        p[1] = p[1] + offset;
    }
    draw_open_path(canvas, annotation, p);
}

void draw_polygon(Canvas& canvas, QPDFObjectHandle annotation)
{
    const std::vector<Point> p = points(annotation.getKey("/Vertices"));
    const Border border = border_of(annotation);
    const bool stroke = stroke_colour(canvas, annotation, border);
    const bool fill = fill_colour(canvas, annotation);
    if (p.size() < 2) {
        return;
    }
    canvas.move(p.front());
    for (std::size_t i = 1; i < p.size(); ++i) {
        canvas.line(p[i]);
    }
    canvas.op("h");
    paint(canvas, fill, stroke);
}

std::string hex_string(const std::string& bytes);

// A font for generated text: a standard font in WinAnsi encoding, or the simple font of the form's
// default resources that the annotation names, with its own widths where it lists them. Text beyond
// WinAnsi is shaped instead, in UTF-8, and shown in the fonts that have its glyphs.
struct Font {
    std::string name;
    QPDFObjectHandle dictionary;
    const std::array<unsigned short, 224>* standard_widths = &HELVETICA_WIDTHS;
    std::vector<double> widths;
    int first_char = 0;
    std::shared_ptr<ShapedText> shaped;

    // The advance of code in thousandths of the font size.
    double advance(unsigned char code) const
    {
        const int index = code - first_char;
        if (!widths.empty() && index >= 0 && static_cast<std::size_t>(index) < widths.size()) {
            return widths[static_cast<std::size_t>(index)];
        }
        return code >= 32 ? (*standard_widths)[code - 32] : 0;
    }
    double width(const std::string& text, double size) const
    {
        if (shaped) {
            return shaped->width(text, size);
        }
        double sum = 0;
        for (char c : text) {
            sum += advance(static_cast<unsigned char>(c));
        }
        return sum * size / 1000;
    }
    // Content (inside BT, after the line matrix) that shows text at size.
    std::string shown(const std::string& text, double size) const
    {
        return shaped ? shaped->show(text, size) : hex_string(text) + " Tj";
    }
    // Adds the fonts shaped text was shown in to canvas's resources.
    void add_shaped_fonts(Canvas& canvas, QPDF& document) const
    {
        if (shaped) {
            for (const auto& [resource, font] : shaped->fonts(document)) {
                canvas.resource("/Font", resource, font);
            }
        }
    }
};

QPDFObjectHandle standard_font(const char* base_font)
{
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(base_font));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    return font;
}

Font font_named(QPDF& document, const std::string& name)
{
    Font font;
    font.name = name;
    font.dictionary = standard_font("/Helvetica");
    QPDFObjectHandle own =
        document.getRoot().getKey("/AcroForm").getKeyIfDict("/DR").getKeyIfDict("/Font").getKeyIfDict(name);
    const std::string subtype = own.isDictionary() ? name_of(own.getKey("/Subtype")) : "";
    QPDFObjectHandle encoding = own.isDictionary() ? own.getKey("/Encoding") : QPDFObjectHandle::newNull();
    // Only a simple font in WinAnsi (or its own single-byte) encoding reads the bytes written here.
    if ((subtype != "/Type1" && subtype != "/TrueType") ||
        !(encoding.isNull() || name_of(encoding) == "/WinAnsiEncoding")) {
        return font;
    }
    font.dictionary = own;
    if (name_of(own.getKey("/BaseFont")).find("Bold") != std::string::npos) {
        font.standard_widths = &HELVETICA_BOLD_WIDTHS;
    }
    const std::optional<double> first = coordinate(own.getKey("/FirstChar"));
    const std::vector<double> widths = numbers(own.getKey("/Widths"));
    if (first && *first >= 0 && *first <= 255 && !widths.empty()) {
        font.first_char = static_cast<int>(*first);
        font.widths = widths;
    }
    return font;
}

// The TrueType program embedded in the form's font of that name (simple or Type0); empty for none,
// and for one that cannot be read or is too big.
std::string own_font_program(QPDF& document, const std::string& name)
{
    QPDFObjectHandle font =
        document.getRoot().getKey("/AcroForm").getKeyIfDict("/DR").getKeyIfDict("/Font").getKeyIfDict(name);
    if (QPDFObjectHandle descendants = font.getKeyIfDict("/DescendantFonts");
        descendants.isArray() && descendants.getArrayNItems() > 0) {
        font = descendants.getArrayItem(0);
    }
    QPDFObjectHandle program = font.getKeyIfDict("/FontDescriptor").getKeyIfDict("/FontFile2");
    if (!program.isStream()) {
        return {};
    }
    Pl_Buffer buffer("font program");
    Bounded bounded(&buffer, MAX_FONT_PROGRAM_BYTES);
    try {
        if (!program.pipeStreamData(&bounded, 0, qpdf_dl_generalized, true)) {
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
    std::unique_ptr<Buffer> data(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The font for text (UTF-8): font_named's for text that WinAnsi holds, which text is then turned
// into; for any other, shaped text in the form's own font and the system's, text staying UTF-8.
Font font_for(QPDF& document, const std::string& name, std::string& text)
{
    Font font = font_named(document, name);
    std::string win_ansi;
    if (QUtil::utf8_to_win_ansi(text, win_ansi, '?')) {
        text = win_ansi;
        return font;
    }
    font.shaped = std::make_shared<ShapedText>(own_font_program(document, name));
    return font;
}

// What a default appearance string (/DA) sets: the font's resource name and size, and the text colour.
struct DefaultAppearance {
    std::string font = "/Helv";
    double size = 0;
    Colour colour{{0}};
};

DefaultAppearance parse_default_appearance(const std::string& text)
{
    DefaultAppearance result;
    std::vector<std::string> operands;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n\f", at);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = text.find_first_of(" \t\r\n\f", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string token = text.substr(start, end - start);
        at = end;
        const auto number_at = [&operands](std::size_t from_end) -> std::optional<double> {
            if (operands.size() < from_end) {
                return std::nullopt;
            }
            const std::string& item = operands[operands.size() - from_end];
            char* stop = nullptr;
            const double value = std::strtod(item.c_str(), &stop);
            if (stop == item.c_str() || *stop != '\0' || !std::isfinite(value)) {
                return std::nullopt;
            }
            return value;
        };
        if (token == "Tf" && operands.size() >= 2 && operands[operands.size() - 2].front() == '/') {
            result.font = operands[operands.size() - 2];
            result.size = std::clamp(number_at(1).value_or(0), 0.0, 1000.0);
        } else if (token == "g" || token == "rg" || token == "k") {
            const std::size_t count = token == "g" ? 1 : token == "rg" ? 3 : 4;
            std::vector<double> components;
            for (std::size_t i = count; i >= 1; --i) {
                if (std::optional<double> value = number_at(i)) {
                    components.push_back(std::clamp(*value, 0.0, 1.0));
                }
            }
            if (components.size() == count) {
                result.colour = {components};
            }
        }
        if (token == "Tf" || token == "g" || token == "rg" || token == "k" || std::isalpha(token[0]) != 0) {
            operands.clear();
        } else {
            operands.push_back(token);
        }
    }
    return result;
}

std::string hex_string(const std::string& bytes)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "<";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 15];
    }
    return text + ">";
}

// The lines of text as they fit into width: paragraphs at line breaks, words wrapped, never broken
// (a word wider than a line stands on a line of its own, as viewers show it). Linear in the length
// of the text.
std::vector<std::string> wrapped_lines(const std::string& text, const Font& font, double size, double width)
{
    std::vector<std::string> lines;
    std::string line;
    double line_width = 0;
    const double space = font.width(" ", size);
    const auto end_line = [&]() {
        lines.push_back(line);
        line.clear();
        line_width = 0;
    };
    const auto add_word = [&](const std::string& word) {
        const double word_width = font.width(word, size);
        if (!line.empty() && line_width + space + word_width <= width) {
            line += ' ';
            line += word;
            line_width += space + word_width;
            return;
        }
        if (!line.empty()) {
            end_line();
        }
        line = word;
        line_width = word_width;
    };
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            add_word(word);
            word.clear();
        } else if (c == '\r' || c == '\n') {
            add_word(word);
            word.clear();
            end_line();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            word += c;
        }
    }
    add_word(word);
    end_line();
    return lines;
}

void draw_free_text(Canvas& canvas, QPDF& document, QPDFObjectHandle annotation, const Box& rect)
{
    QPDFObjectHandle da = annotation.getKey("/DA");
    if (!da.isString()) {
        da = document.getRoot().getKey("/AcroForm").getKeyIfDict("/DA");
    }
    const DefaultAppearance look = parse_default_appearance(da.isString() ? da.getStringValue() : "");
    const Border border = border_of(annotation);
    const Box box = inner_rectangle(annotation, rect);
    canvas.include(rect);

    // The background in /C, the border in the text's colour.
    const Colour background = colour_of(annotation.getKey("/C"));
    if (background.present()) {
        canvas.colour(background, false);
        canvas.point({box.left, box.bottom});
        canvas.number(box.width());
        canvas.number(box.height());
        canvas.op("re");
        paint(canvas, true, false);
    }
    if (border.width > 0 && border.width * 2 < std::min(box.width(), box.height())) {
        canvas.colour(look.colour, true);
        canvas.stroke_style(border);
        const double half = border.width / 2;
        canvas.point({box.left + half, box.bottom + half});
        canvas.number(box.width() - border.width);
        canvas.number(box.height() - border.width);
        canvas.op("re");
        paint(canvas, false, true);
    }

    QPDFObjectHandle contents = annotation.getKey("/Contents");
    if (!contents.isString()) {
        return;
    }
    std::string text = contents.getUTF8Value();
    const Font font = font_for(document, look.font, text);
    const double size = look.size > 0 ? look.size : 12;
    // Viewers keep the text twice the border's width from the edges.
    const double padding = 2 * border.width;
    const double width = box.width() - 2 * padding;
    if (width <= 0 || text.empty()) {
        return;
    }
    const std::optional<double> quadding = coordinate(annotation.getKey("/Q"));
    canvas.resource("/Font", font.name, font.dictionary);
    canvas.op("q");
    canvas.point({box.left + border.width, box.bottom + border.width});
    canvas.number(box.width() - 2 * border.width);
    canvas.number(box.height() - 2 * border.width);
    canvas.op("re W n");
    canvas.op("BT");
    canvas.raw(font.name + " ");
    canvas.number(size);
    canvas.op("Tf");
    canvas.colour(look.colour, false);
    // The first baseline one size below the padding, as viewers set it.
    double baseline = box.top - padding - size;
    for (const std::string& line : wrapped_lines(text, font, size, width)) {
        if (baseline + size < box.bottom) {
            break;
        }
        double x = box.left + padding;
        if (quadding == 1.0) {
            x += (width - font.width(line, size)) / 2;
        } else if (quadding == 2.0) {
            x += width - font.width(line, size);
        }
        canvas.raw("1 0 0 1 ");
        canvas.number(x);
        canvas.number(baseline);
        canvas.op("Tm");
        canvas.op(font.shown(line, size));
        baseline -= size;
    }
    canvas.op("ET");
    canvas.op("Q");
    font.add_shaped_fonts(canvas, document);
    canvas.drawn();
}

// The icon of a text note (/Name, the note itself without one), drawn in a 24 x 24 design square that
// is stretched over the rectangle: a rounded background in /C and a grey symbol.
void draw_note_icon(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect)
{
    canvas.include(rect);
    canvas.op("q");
    canvas.number(rect.width() / 24);
    canvas.raw("0 0 ");
    canvas.number(rect.height() / 24);
    canvas.number(rect.left);
    canvas.number(rect.bottom);
    canvas.op("cm");
    canvas.freeze_bounds();
    const Colour background = colour_of(annotation.getKey("/C"));
    if (background.present()) {
        canvas.colour(background, false);
        canvas.rounded_rectangle({0.5, 0.5, 23.5, 23.5}, 3);
        paint(canvas, true, false);
    }
    const std::string icon = name_of(annotation.getKey("/Name"));
    const auto symbol = [&canvas, &icon]() {
        canvas.op("2 w 1 J 1 j");
        if (icon == "/Comment") {
            canvas.rounded_rectangle({3, 8, 21, 21}, 3);
            paint(canvas, false, true);
            canvas.move({8, 8});
            canvas.line({6.5, 3});
            canvas.line({12, 8});
            paint(canvas, false, true);
        } else if (icon == "/Key") {
            canvas.ellipse({16, 16}, 4, 4);
            canvas.move({13, 13});
            canvas.line({5, 5});
            canvas.move({7, 7});
            canvas.line({9, 5});
            canvas.move({9.5, 9.5});
            canvas.line({11.5, 7.5});
            paint(canvas, false, true);
        } else if (icon == "/Help") {
            canvas.ellipse({12, 12}, 9.5, 9.5);
            canvas.move({8.5, 15});
            canvas.curve({8.5, 19.5}, {15.5, 19.5}, {15.5, 15});
            canvas.curve({15.5, 12}, {12, 12.5}, {12, 9.5});
            canvas.line({12, 8.5});
            paint(canvas, false, true);
            canvas.ellipse({12, 5.5}, 1.3, 1.3);
            paint(canvas, true, false);
        } else if (icon == "/Paragraph" || icon == "/NewParagraph") {
            canvas.move({12, 4});
            canvas.line({12, 20});
            canvas.move({16, 4});
            canvas.line({16, 20});
            canvas.line({10, 20});
            paint(canvas, false, true);
            canvas.ellipse({10, 15.5}, 3.5, 4.5);
            paint(canvas, true, false);
        } else if (icon == "/Insert") {
            canvas.move({5, 5});
            canvas.line({12, 19});
            canvas.line({19, 5});
            paint(canvas, false, true);
        } else if (icon == "/Cross") {
            canvas.move({6, 6});
            canvas.line({18, 18});
            canvas.move({6, 18});
            canvas.line({18, 6});
            paint(canvas, false, true);
        } else if (icon == "/Circle") {
            canvas.ellipse({12, 12}, 7, 7);
            paint(canvas, false, true);
        } else if (icon == "/Check") {
            canvas.move({5, 12});
            canvas.line({10, 6});
            canvas.line({19, 18});
            paint(canvas, false, true);
        } else if (icon == "/Star") {
            for (int i = 0; i < 10; ++i) {
                const double angle = M_PI / 2 + i * M_PI / 5;
                const double r = i % 2 == 0 ? 9 : 3.8;
                const Point p{12 + r * std::cos(angle), 11.5 + r * std::sin(angle)};
                i == 0 ? canvas.move(p) : canvas.line(p);
            }
            canvas.op("h");
            paint(canvas, true, false);
        } else {
            // The note: a sheet of paper with lines of text and a pin.
            canvas.move({6, 3});
            canvas.line({18, 3});
            canvas.line({18, 19});
            canvas.line({6, 19});
            canvas.op("h");
            paint(canvas, false, true);
            canvas.op("1.5 w");
            for (double y : {7.0, 10.5, 14.0}) {
                canvas.move({9, y});
                canvas.line({15, y});
            }
            paint(canvas, false, true);
            canvas.ellipse({12, 19.5}, 2.2, 2.2);
            paint(canvas, true, false);
        }
    };
    // A darker shadow below and to the right, the symbol above it.
    canvas.op("q 1 0 0 1 0.6 -0.6 cm 0.533 g 0.533 G");
    symbol();
    canvas.op("Q 0.729 g 0.729 G");
    symbol();
    canvas.op("Q");
    canvas.thaw_bounds();
    canvas.drawn();
}

// A rubber stamp without an appearance (/Name, "Draft" without one): its label in a rounded frame, in
// the colour that viewers give it.
void draw_stamp(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect)
{
    struct Label {
        std::string_view name;
        std::string_view text;
        int colour;  // 0 blue, 1 red, 2 grey
    };
    static constexpr std::array<Label, 14> LABELS = {{
        {"/Approved", "Approved", 0},
        {"/Experimental", "Experimental", 0},
        {"/NotApproved", "Not Approved", 1},
        {"/AsIs", "As Is", 0},
        {"/Expired", "Expired", 1},
        {"/NotForPublicRelease", "Not For Public Release", 1},
        {"/Confidential", "Confidential", 1},
        {"/Final", "Final", 0},
        {"/Sold", "Sold", 1},
        {"/Departmental", "Departmental", 0},
        {"/ForComment", "For Comment", 0},
        {"/TopSecret", "Top Secret", 1},
        {"/Draft", "Draft", 2},
        {"/ForPublicRelease", "For Public Release", 0},
    }};
    static constexpr std::array<std::array<double, 3>, 3> COLOURS = {{{0, 0.298, 0.431}, {0.749, 0.012, 0.012},
                                                                      {0.212, 0.212, 0.212}}};
    const std::string name = name_of(annotation.getKey("/Name"));
    Label label = LABELS[12];
    for (const Label& known : LABELS) {
        if (known.name == name) {
            label = known;
        }
    }
    const auto& rgb = COLOURS[static_cast<std::size_t>(label.colour)];
    const Colour colour{{rgb[0], rgb[1], rgb[2]}};
    canvas.include(rect);
    const double frame = std::min(rect.width(), rect.height()) / 10;
    const double inset = frame / 2 + rect.height() * 0.03;
    const Box box{rect.left + inset, rect.bottom + inset, rect.right - inset, rect.top - inset};
    if (frame <= 0 || box.width() <= frame * 2 || box.height() <= frame * 2) {
        return;
    }
    canvas.colour(colour, true);
    Border line;
    line.width = frame;
    canvas.stroke_style(line);
    canvas.rounded_rectangle(box, frame);
    paint(canvas, false, true);

    // The label fills the frame: its capitals half as tall as the stamp, centred, narrowed (down to
    // half) where it is longer than four fifths of its width; a short label keeps its natural spacing.
    Font font;
    font.name = "/Helv";
    font.dictionary = standard_font("/Helvetica");
    const std::string text(label.text);
    double size = rect.height() * 0.55 / 0.718;
    const double room = rect.width() * 0.8;
    double squeeze = 1;
    const double natural = font.width(text, size);
    if (natural > room) {
        squeeze = std::max(room / natural, 0.5);
        size *= std::min(room / (natural * squeeze), 1.0);
    }
    const double width = font.width(text, size) * squeeze;
    canvas.resource("/Font", font.name, font.dictionary);
    canvas.op("BT");
    canvas.raw(font.name + " ");
    canvas.number(size);
    canvas.op("Tf");
    canvas.number(squeeze * 100);
    canvas.op("Tz");
    canvas.colour(colour, false);
    canvas.raw("1 0 0 1 ");
    canvas.number((rect.left + rect.right) / 2 - width / 2);
    canvas.number(rect.bottom + rect.height() * 0.22);
    canvas.op("Tm");
    canvas.op(hex_string(text) + " Tj");
    canvas.op("ET");
    canvas.drawn();
}

// bytes as a PDF literal string: parentheses and backslashes escaped, other bytes outside the printable
// ASCII range in octal.
std::string literal_string(const std::string& bytes)
{
    std::string text = "(";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 32 || byte > 126) {
            static constexpr char OCTAL[] = "01234567";
            text += '\\';
            text += OCTAL[byte >> 6];
            text += OCTAL[(byte >> 3) & 7];
            text += OCTAL[byte & 7];
        } else {
            text += c;
        }
    }
    return text + ")";
}

bool draws_from_dictionary(const std::string& kind)
{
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
    copy.removeKey("/AS");
    copy.replaceKey("/Rect", rectangle_array(bounds));
    return QPDFAnnotationObjectHelper(copy);
}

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
    constexpr int MULTILINE = 1 << 12;
    constexpr int PASSWORD = 1 << 13;
    constexpr int COMB = 1 << 24;
    const int flags = field.getFlags();
    std::string text = value.getUTF8Value();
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
            canvas.point({border.width / 2, border.width / 2});
            canvas.number(width - border.width);
            canvas.number(height - border.width);
            canvas.op("re S");
        }
    }
    canvas.op("q");
    canvas.point({inset, inset});
    canvas.number(width - 2 * inset);
    canvas.number(height - 2 * inset);
    canvas.op("re W n");

    // The widest character of the standard sans serif, which a comb's cell must hold.
    constexpr double WIDEST = 944;
    const std::optional<double> max_length = coordinate(field.getInheritableFieldValue("/MaxLen"));
    const bool comb = (flags & COMB) != 0 && (flags & (MULTILINE | PASSWORD)) == 0 && max_length &&
                      *max_length >= 1 && *max_length <= 10000;
    const bool multiline = (flags & MULTILINE) != 0;
    const double room = width - 4 * inset;
    double size = look.size;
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
        for (std::size_t i = 0; i < characters.size() && i < cells; ++i) {
            show(characters[i], cell * static_cast<double>(i) + (cell - font.width(characters[i], size)) / 2,
                 baseline);
        }
    } else if (multiline) {
        double baseline = height - padding - size * 0.97;
        for (const std::string& line : wrapped_lines(text, font, size, room)) {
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
