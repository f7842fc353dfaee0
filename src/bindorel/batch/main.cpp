#include "bindorel/batch/batch.hpp"

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return bindorel::batch::run_batch(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
