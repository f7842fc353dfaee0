#include "bindorel/batch/batch.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // A terminal that cannot erase a line would pile up bars; it gets the plain log instead.
    const char* term = std::getenv("TERM");
    const bool bar_terminal = isatty(STDERR_FILENO) == 1 && !(term != nullptr && std::string_view(term) == "dumb");
    return bindorel::batch::run_batch(args, std::cout, std::cerr, bar_terminal);
}
