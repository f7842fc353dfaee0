#pragma once

// Reading input files for QPDF.

#include <qpdf/InputSource.hh>

#include <memory>
#include <string>

namespace bindorel::pdf {

// The file named file_name (UTF-8) as QPDF reads it, for QPDF::processInputSource in place of
// processFile. QPDF's own file source asks the system for the position before and after nearly every
// read, tens of thousands of calls for a long document, and goes back to the disk for every stream each
// signature file takes over. This one keeps a window of the file in memory and its position to itself;
// positions, reads at and past the end, unread characters and the errors of opening, seeking and
// reading are those of QPDF's source. The file's size is taken when it is opened: a file that shrinks
// later reads as ending early, one that grows is read to its first size.
std::shared_ptr<InputSource> _input_file(const std::string& file_name);

}  // namespace bindorel::pdf
