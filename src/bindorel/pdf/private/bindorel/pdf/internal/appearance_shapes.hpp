#pragma once

// Annotations drawn as shapes: text markups, ink, squares and circles, lines with their endings,
// polygons and polylines.

#include "bindorel/pdf/internal/appearance_canvas.hpp"

#include <string>
#include <vector>

namespace bindorel::pdf::appearance {

// Highlight, Underline, StrikeOut and Squiggly over /QuadPoints (the rectangle without them); kind is
// the subtype.
void draw_text_markup(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect, const std::string& kind);

// The strokes of /InkList.
void draw_ink(Canvas& canvas, QPDFObjectHandle annotation);

// A square, or with circle an ellipse, inside the rectangle.
void draw_shape(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect, bool circle);

// Draws the open path through p with the annotation's line endings at its first and last point.
void draw_open_path(Canvas& canvas, QPDFObjectHandle annotation, const std::vector<Point>& p);

// The line /L, with its leader lines.
void draw_line(Canvas& canvas, QPDFObjectHandle annotation);

// The closed path through /Vertices.
void draw_polygon(Canvas& canvas, QPDFObjectHandle annotation);

}  // namespace bindorel::pdf::appearance
