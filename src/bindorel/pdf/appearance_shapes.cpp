/*
 * Writes PDF drawing operators for markup, ink, rectangle, ellipse, line and polygon annotations
 * onto a Canvas, reading geometry and colours straight from the annotation dictionary. The drawing
 * functions set colour and stroke style first, then build a path, then hand it to paint, because
 * PDF allows no graphics state operators between starting a path and painting it. The colour
 * helpers report whether there is anything to stroke or fill, and callers use those answers to
 * choose the painting mode or to leave early. A line passes from draw_line, which may shift it, to
 * draw_open_path, which strokes it and then adds the endings.
 */
#include "bindorel/pdf/internal/appearance_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bindorel::pdf::appearance {
namespace {

// The quadrilaterals of a text markup: /QuadPoints in groups of eight numbers, each upper left, upper
// right, lower left, lower right as writers store them; the rectangle when there are none.
struct Quad {
    Point upper_left, upper_right, lower_left, lower_right;
};

std::vector<Quad> quads_of(QPDFObjectHandle annotation, const Box& rect)
{
    const std::vector<Point> p = points(annotation.getKey("/QuadPoints"));
    std::vector<Quad> quads;
    // An incomplete last group is dropped: six points give one quadrilateral and the last two
    // points are ignored.
    for (std::size_t i = 0; i + 3 < p.size(); i += 4) {
        quads.push_back({p[i], p[i + 1], p[i + 2], p[i + 3]});
    }
    if (quads.empty()) {
        quads.push_back({{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom},
                         {rect.right, rect.bottom}});
    }
    return quads;
}


// Returns false before writing anything when /C gives no colour or the border has no width, so a
// caller that gets false must not stroke.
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

// The interior colour is set as the non-stroking colour, so it can stand beside the stroke colour
// without replacing it.
bool fill_colour(Canvas& canvas, QPDFObjectHandle annotation)
{
    const Colour colour = colour_of(annotation.getKey("/IC"));
    if (!colour.present()) {
        return false;
    }
    canvas.colour(colour, false);
    return true;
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
        // The corners are built from d and n rather than from the page axes, so the square turns
        // with the line. Its first side passes through tip.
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
        // The path runs from one barb through tip to the other, so that an open arrow is one
        // stroke with a proper join at its point.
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
        // The segment is centred on tip. At the other end of the line both d and n change sign,
        // which only swaps the two end points of the slash.
        canvas.move(tip - slant);
        canvas.line(tip + slant);
        paint(canvas, false, true);
    }
}

std::pair<std::string, std::string> line_endings(QPDFObjectHandle annotation)
{
    QPDFObjectHandle endings = annotation.getKey("/LE");
    // Both endings are needed together; anything but an array of at least two entries gives two
    // empty names, which draw_open_path takes as no endings.
    if (!endings.isArray() || endings.getArrayNItems() < 2) {
        return {};
    }
    return {name_of(endings.getArrayItem(0)), name_of(endings.getArrayItem(1))};
}

}  // namespace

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
        // Checked before a path is begun, so stopping here leaves no path unpainted.
        if (canvas.full()) {
            return;
        }
        // Directions come from the quadrilateral itself, so markup on rotated text follows its
        // baseline.
        const Point along = unit(q.lower_right - q.lower_left);
        const Point up = q.upper_left - q.lower_left;
        const double height = length(up);
        // A quadrilateral without width or height has no usable direction, so it is skipped and
        // the next one is still drawn.
        if (length(along) == 0 || height == 0) {
            continue;
        }
        if (highlight) {
            // The ends bulge outwards, as a marker's stroke does.
            const Point bulge = along * (height / 4);
            canvas.move(q.lower_left);
            canvas.line(q.lower_right);
            // The control points lie a quarter of the height beyond the edge, and a curve of this
            // form reaches three quarters of that distance: at height 12 they are 3 out and the
            // end bulges by 2.25.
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
            // Half the line's width is taken off so that the stroke stays within the fifth: height
            // 20 gives 3.5, with low at 0.5. At height 5 or less high equals low and the zigzag
            // becomes a straight line.
            const double high = std::max(height / 5 - line.width / 2, low);
            const double span = length(q.lower_right - q.lower_left);
            // Capping the count while it is still a double keeps the conversion to int in range
            // for very long spans.
            const int steps = static_cast<int>(std::min(std::ceil(span / 2), 100000.0));
            canvas.move(q.lower_left + lift * high);
            for (int step = 1; step <= steps && !canvas.full(); ++step) {
                // The last step is cut to the span: for a span of 5 the three steps end at 2, 4
                // and 5.
                const double at = std::min(step * 2.0, span);
                canvas.line(q.lower_left + along * at + lift * (step % 2 == 1 ? low : high));
            }
            paint(canvas, false, true);
        }
    }
}

void draw_ink(Canvas& canvas, QPDFObjectHandle annotation)
{
    const Border border = border_of(annotation);
    if (!stroke_colour(canvas, annotation, border)) {
        return;
    }
    // Round caps and joins. The round cap is also what makes a path of zero length visible.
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
        // A single point gets a line to itself, which the round caps turn into a dot.
        if (p.size() == 1) {
            canvas.line(p.front());
        }
        paint(canvas, false, true);
    }
}

// The colours are set before the size is checked, so a rectangle too small for its border leaves
// only state operators behind and no path.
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
        // The re operator takes one corner and a size, so the opposite corner is passed to the
        // canvas separately to count towards its extent.
        canvas.include(Point{box.right, box.top});
        canvas.op("re");
    }
    paint(canvas, fill, stroke);
}

// Needs two points because the endings take their direction from the neighbouring point. The point
// count is tested first, so a shorter path writes no operators at all.
void draw_open_path(Canvas& canvas, QPDFObjectHandle annotation, const std::vector<Point>& p)
{
    const Border border = border_of(annotation);
    if (p.size() < 2 || !stroke_colour(canvas, annotation, border)) {
        return;
    }
    // The interior colour is only for the endings; the path itself is stroked and never filled.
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
    // Both directions point from the end into the path, which is what draw_line_ending expects as
    // inward.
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
    // A negative extension counts as zero, and without a leader the extension has no effect.
    const double extension = std::max(coordinate(annotation.getKey("/LLE")).value_or(0), 0.0);
    if (leader != 0) {
        const Point n = normal(unit(p[1] - p[0]));
        const Point offset = n * leader;
        // The extension goes the same way as the leader: with /LL 10 and /LLE 5 the leader lines
        // end at 15, with /LL -10 at -15.
        const Point beyond = n * (leader + (leader > 0 ? extension : -extension));
        const Border border = border_of(annotation);
        if (stroke_colour(canvas, annotation, border)) {
            // Must run before the points are shifted below, since leader lines start at the
            // annotation's original points.
            for (const Point& end : p) {
                canvas.move(end);
                canvas.line(end + beyond);
            }
            paint(canvas, false, true);
        }
        p[0] = p[0] + offset;
        p[1] = p[1] + offset;
    }
    // The endings are placed on the shifted line, not on the leader lines.
    draw_open_path(canvas, annotation, p);
}

void draw_polygon(Canvas& canvas, QPDFObjectHandle annotation)
{
    const std::vector<Point> p = points(annotation.getKey("/Vertices"));
    const Border border = border_of(annotation);
    const bool stroke = stroke_colour(canvas, annotation, border);
    const bool fill = fill_colour(canvas, annotation);
    // Two points are enough here, as the path is closed below and no direction is taken from it.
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

}  // namespace bindorel::pdf::appearance
