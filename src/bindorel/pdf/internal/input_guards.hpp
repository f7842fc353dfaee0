#pragma once

// The guards against hostile input: checks that run while a PDF is opened, each before QPDF would do
// something that a crafted file could turn into a stack overflow or an allocation of gigabytes. Each
// refuses with InvalidValueError and the engine's sentence for it; damage that QPDF reports or repairs
// itself is left to QPDF.

#include <qpdf/QPDF.hh>

#include <string>

namespace bindorel::pdf {

// Before QPDF opens the file named file_name (UTF-8): follows its cross-reference sections from
// startxref and along /Prev, as QPDF will, and decodes each cross-reference stream once, counting.
// Refuses one that decodes beyond its bound ("Die PDF enthält Daten, die entpackt zu groß sind.").
void _check_cross_reference_streams(const std::string& file_name);

// Decodes each object stream of an opened pdf once, counting, before QPDF holds any of them whole;
// refuses one beyond its bound ("Die PDF enthält Daten, die entpackt zu groß sind.").
void _check_object_streams(QPDF& pdf);

// Refuses a page tree of an opened pdf nested deeper than any real document
// ("Die PDF ist zu tief verschachtelt."), before QPDF walks it recursively.
void _check_page_tree_depth(QPDF& pdf);

}  // namespace bindorel::pdf
