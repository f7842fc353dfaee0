#include "bindorel/batch/checked_output.hpp"

#include <cerrno>
#include <string>
#include <system_error>

namespace bindorel::batch {
namespace {

std::string lost_text(Channel channel, int error_number)
{
    const std::string sentence = channel == Channel::RESULTS ? "Die Ergebnisse können nicht ausgegeben werden."
                                                             : "Das Protokoll kann nicht ausgegeben werden.";
    return sentence + " (" + std::generic_category().message(error_number) + ")";
}

}  // namespace

OutputLost::OutputLost(Channel channel, int error_number) : std::runtime_error(lost_text(channel, error_number)) {}

void print_checked(std::ostream& stream, std::string_view text, Channel channel)
{
    // The standard streams write through stdio, which leaves the reason of a failed write in errno.
    errno = 0;
    stream << text;
    stream.flush();
    if (!stream) {
        throw OutputLost(channel, errno != 0 ? errno : EIO);
    }
}

}  // namespace bindorel::batch
