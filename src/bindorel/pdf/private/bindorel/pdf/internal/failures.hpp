#pragma once

// Failures of the PDF library and of the file system, worded for the user. Internal to the engine.

#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/records.hpp"

#include <exception>
#include <optional>
#include <string>

namespace bindorel::pdf {

// A failure as the user is told of it: its kind, the library's text without the input's path, and the
// output it concerns (native form) when it happened while writing one.
struct Failure {
    messages::FailureKind kind;
    std::string detail;
    std::optional<std::string> output;
    // The output's path is a folder that had to be made for it: the sentence names that folder as such.
    bool folder = false;
};

// The failure that error stands for, by QPDF's error code, the system's error number or the kind of
// exception; absent for the engine's own refusals and for errors that are no failure of the library or
// the system. input is the file being read; it tells a file that is no PDF from a damaged one.
std::optional<Failure> _failure_of(const std::exception& error, const Path& input);

// "{sentence} ({detail})", the sentence of the failure's kind with the output's path filled in.
std::string _failure_text(const Failure& failure);

// Inside a catch block: throws the current exception again, worded as a LibraryError with the current
// exception nested, when it is a failure of the library or the system; otherwise unchanged.
[[noreturn]] void _rethrow_worded(const Path& input);

}  // namespace bindorel::pdf
