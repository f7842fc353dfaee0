// analyze_pdf on arbitrary bytes: it may refuse, but must never crash, hang or leak.

#include "bindorel/pdf.hpp"
#include "fuzz_input.hpp"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = bindorel::fuzz::write_input(data, size);
    try {
        bindorel::pdf::analyze_pdf(path, bindorel::pdf::OutputMode::SHEETS, 3);
    } catch (const std::exception&) {
        // A refusal with a message is a fine outcome.
    }
    return 0;
}
