#pragma once

// Silencing QPDF, for every document the engine opens or makes.

#include <qpdf/QPDF.hh>

namespace bindorel::pdf {

// Keeps QPDF from printing anything: warnings, errors and information of pdf go nowhere. Every QPDF of
// the engine, input, output or scratch, is silenced before it is used.
void _silence(QPDF& pdf);

}  // namespace bindorel::pdf
