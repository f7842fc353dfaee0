// create_booklet_pdf on arbitrary bytes, in both modes, with and without signatures. The last byte picks
// the variant, so the fuzzer explores all of them with the same PDF bytes.

#include "bindorel/pdf.hpp"
#include "fuzz_input.hpp"

#include <exception>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace bindorel;
    const std::uint8_t variant = size > 0 ? data[size - 1] : 0;
    const auto input = fuzz::write_input(data, size);
    const pdf::OutputMode mode = (variant & 1) != 0 ? pdf::OutputMode::ORDER : pdf::OutputMode::SHEETS;
    const std::optional<int> sheets = (variant & 2) != 0 ? std::optional<int>(1 + (variant >> 2) % 3) : std::nullopt;
    const auto output = fuzz::scratch_dir() / (sheets ? "out-bindelagen" : "out.pdf");
    try {
        pdf::create_booklet_pdf(input, output, mode, {}, {}, sheets);
    } catch (const std::exception&) {
        // A refusal with a message is a fine outcome.
    }
    std::error_code ignored;
    std::filesystem::remove_all(output, ignored);
    return 0;
}
