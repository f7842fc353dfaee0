#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

namespace bindorel::print {

// A print request that the print server refused or could not take; what() is the German sentence for
// the user.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const std::string& message) : std::runtime_error(message) {}
};

// No print server found, or it lists no printer.
inline const std::string NO_PRINTER = "Kein Drucker gefunden.";

// The longest one call to the print server may take in all (connecting, sending, every answer and
// libcups's own retries) before it gives up with a PrintError: a server that hangs must not hang the
// program.
inline constexpr std::chrono::seconds SERVER_TIME_LIMIT{10};

}  // namespace bindorel::print
