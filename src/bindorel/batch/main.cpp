#include "bindorel/batch/batch.hpp"
#include "bindorel/pdf/process_memory.hpp"
#include "bindorel/pdf/temporary_files.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    bindorel::pdf::prepare_process_memory();
    // Ctrl+C, a closed terminal or a logout must not leave a half-written file beside an output.
    bindorel::pdf::remove_temporary_files_on_signals();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // A terminal that cannot erase a line would pile up bars; it gets the plain log instead.
    const char* term = std::getenv("TERM");
    const bool bar_terminal = isatty(STDERR_FILENO) == 1 && !(term != nullptr && std::string_view(term) == "dumb");
    return bindorel::batch::run_batch(args, std::cout, std::cerr, bar_terminal);
}
