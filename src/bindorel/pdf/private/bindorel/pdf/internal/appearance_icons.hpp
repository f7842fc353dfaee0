#pragma once

// Annotations drawn as icons: the note of a text annotation and the label of a rubber stamp.

#include "bindorel/pdf/internal/appearance_canvas.hpp"

namespace bindorel::pdf::appearance {

// The icon of a text note (/Name, the note itself without one), drawn in a 24 x 24 design square that
// is stretched over the rectangle: a rounded background in /C and a grey symbol.
void draw_note_icon(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect);

// A rubber stamp without an appearance (/Name, "Draft" without one): its label in a rounded frame, in
// the colour that viewers give it.
void draw_stamp(Canvas& canvas, QPDFObjectHandle annotation, const Box& rect);

}  // namespace bindorel::pdf::appearance
