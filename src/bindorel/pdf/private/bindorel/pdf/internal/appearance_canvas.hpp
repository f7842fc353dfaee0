#pragma once

// What the appearances drawn for annotations are made with: the canvas their content is written on,
// and the geometry, colours and border an annotation's dictionary holds, read so that nothing absurd
// reaches the content.

#include "bindorel/pdf/internal/input.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bindorel::pdf::appearance {

// Coordinates beyond this lie far outside any page; an annotation that holds them draws nothing there.
inline constexpr double MAX_COORDINATE = 1e7;
// What a generated appearance may hold; one that would grow beyond, from coordinates no real
// annotation has, is not drawn at all.
inline constexpr std::size_t MAX_GENERATED_BYTES = std::size_t{16} << 20;

struct Point {
    double x;
    double y;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
inline double length(Point a) { return std::hypot(a.x, a.y); }
inline Point unit(Point a)
{
    const double l = length(a);
    return l > 0 ? a * (1 / l) : Point{0, 0};
}
// a turned a quarter counter-clockwise.
inline Point normal(Point a) { return {-a.y, a.x}; }

// A number of the dictionary that can stand for a coordinate: finite and within MAX_COORDINATE.
std::optional<double> coordinate(QPDFObjectHandle item);

// The numbers of an array; empty when it is none or holds anything but usable numbers.
std::vector<double> numbers(QPDFObjectHandle array);

// The points of an array of numbers, in pairs.
std::vector<Point> points(QPDFObjectHandle array);

// The rectangle of an array of four numbers, its corners in order.
std::optional<Box> rectangle(QPDFObjectHandle array);

// A colour as an annotation holds it (/C, /IC): 1, 3 or 4 components for gray, RGB or CMYK; any other
// length, and no array, is no colour, which paints nothing.
struct Colour {
    std::vector<double> components;
    bool present() const { return !components.empty(); }
};

Colour colour_of(QPDFObjectHandle array);

// The width and dash pattern of an annotation's border: /BS before /Border, 1 point solid without
// either.
struct Border {
    double width = 1;
    std::vector<double> dash;
};

Border border_of(QPDFObjectHandle annotation);

// Appearance content in the page's default coordinates, with the resources it names and the bounds of
// what it draws.
class Canvas {
public:
    void number(double value);
    void op(std::string_view text);
    void point(Point p);
    void move(Point p);
    void line(Point p);
    void curve(Point a, Point b, Point c);
    void ellipse(Point centre, double rx, double ry);
    void rounded_rectangle(const Box& box, double radius);
    void colour(const Colour& colour, bool stroking);
    // Line width and dash pattern for the strokes that follow; the bounds grow by what a stroke of
    // that width, its line endings included, can reach beyond its path.
    void stroke_style(const Border& border);
    void graphics_state(double opacity, bool multiply);
    void resource(const std::string& category, const std::string& name, QPDFObjectHandle value);
    // While frozen, drawing in a design space of its own leaves the bounds alone.
    void freeze_bounds() { frozen_ = true; }
    void thaw_bounds() { frozen_ = false; }
    void include(Point p);
    // A box taken in exactly: a drawing that fills the annotation's rectangle keeps that rectangle,
    // whose upper left corner an annotation that does not turn with the page turns about.
    void include(const Box& box);
    void raw(const std::string& text);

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
void paint(Canvas& canvas, bool fill, bool stroke);

// The name value holds; empty for any other value.
std::string name_of(QPDFObjectHandle value);

// The rectangle inside which a square, circle or free text is drawn: /Rect less /RD.
Box inner_rectangle(QPDFObjectHandle annotation, const Box& rect);

}  // namespace bindorel::pdf::appearance
