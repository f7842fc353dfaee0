#pragma once

// Appearances for printed annotations that carry none, drawn from their dictionaries as viewers draw
// them.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>

#include <optional>

namespace bindorel::pdf {

// The annotation as viewers choose its normal appearance: an /AP /N that is a stream is shown whatever
// /AS names, a dictionary of states by /AS. For one whose /AS would hide its stream, a copy of its
// dictionary without /AS, attached to no page; the annotation itself for all others.
QPDFAnnotationObjectHelper _with_shown_appearance(QPDFAnnotationObjectHelper annotation);

// For a printed, visible annotation without a normal appearance stream, of a kind that viewers draw
// from its dictionary (Highlight, Underline, StrikeOut, Squiggly, Ink, Square, Circle, Line, Polygon,
// PolyLine, FreeText, Text and Stamp): a copy of its dictionary, attached to no page, whose /AP /N is a
// new form XObject in document and whose /Rect is that form's /BBox, so that the form is placed
// unscaled in the page's default coordinates. The annotation itself is not changed. Nothing for other
// kinds, for annotations that have an appearance or are not printed, and for dictionaries that leave
// nothing to draw.
std::optional<QPDFAnnotationObjectHelper> _with_generated_appearance(QPDF& document,
                                                                     QPDFAnnotationObjectHelper annotation);

// For the widget of a text field in a form that asks viewers to build appearances (/NeedAppearances),
// or one without an appearance: sets as its normal appearance what viewers build from the value, /DA,
// /Q and the flags: one line centred in the height, the characters of a comb field (/MaxLen) one to a
// cell, lines wrapped by words for a multiline field, asterisks for a password; an automatic size (0)
// fits the field. Text in any script is shaped and shown in fonts that have its glyphs. A widget
// turned by /MK /R, and a field without a text value, keep the appearance they have: false for those.
bool _build_text_field_appearance(QPDF& document, QPDFFormFieldObjectHelper field,
                                  QPDFAnnotationObjectHelper widget);

}  // namespace bindorel::pdf
