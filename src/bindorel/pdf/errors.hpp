#pragma once

#include <stdexcept>
#include <string>

namespace bindorel::pdf {

// The engine's refusals. Each carries the German sentence meant for the user as what().

// The input file does not exist (or is no regular file).
class NotFoundError : public std::runtime_error {
public:
    explicit NotFoundError(const std::string& message) : std::runtime_error(message) {}
};

// Every other refusal of the engine: a bad argument, an empty or encrypted PDF, a page without a format.
class InvalidValueError : public std::runtime_error {
public:
    explicit InvalidValueError(const std::string& message) : std::runtime_error(message) {}
};

// A failure of the PDF library or of the file system, worded for the user: a German sentence that says
// what is wrong, then the library's own text in parentheses, without the input's path. The original
// error is nested (std::rethrow_if_nested).
class LibraryError : public std::runtime_error {
public:
    explicit LibraryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace bindorel::pdf
