#pragma once

#include <stdexcept>
#include <string>

namespace bindorel::pdf {

// The engine's own refusals. Both carry the German sentence meant for the user as what().
// Errors of the PDF library and of the file system are not wrapped: they pass with their own message.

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

}  // namespace bindorel::pdf
