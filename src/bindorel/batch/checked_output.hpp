#pragma once

// What bindorel-cli prints, checked: results that vanish on a full disk or in /dev/full must not be
// reported as success.

#include <ostream>
#include <stdexcept>
#include <string_view>

namespace bindorel::batch {

// Where the printed text was to go: the results (stdout) or the log (stderr).
enum class Channel { RESULTS, LOG };

// A write or flush that failed; what() is the German sentence with the system's reason. It ends the
// whole run with EXIT_REFUSED: whatever came after would be lost the same way.
class OutputLost : public std::runtime_error {
public:
    OutputLost(Channel channel, int error_number);
};

// Writes text to stream and flushes it; throws OutputLost when the stream fails.
void print_checked(std::ostream& stream, std::string_view text, Channel channel);

}  // namespace bindorel::batch
