#pragma once

// Fonts for generated text, embedded as PDF fonts: only the glyphs shown, with what they stand for.

#include "bindorel/pdf/internal/font_faces.hpp"

#include <qpdf/QPDF.hh>

#include <map>
#include <string>

namespace bindorel::pdf {

// The glyphs (by glyph id) of a face that text shows, each with the characters it stands for (empty
// for a glyph that only completes another's, such as the second part of a split character).
using UsedGlyphs = std::map<unsigned, std::u32string>;

// A Type0 font in document (Identity-H, over a CIDFontType2 whose CIDs are the face's glyph ids) that
// embeds the subset of face holding the glyphs, with their widths and a ToUnicode map, so that the
// text prints as shaped and a viewer can still copy it. A null object when the subset fails.
QPDFObjectHandle _embedded_font(QPDF& document, const FontFace& face, const UsedGlyphs& glyphs);

}  // namespace bindorel::pdf
