#pragma once

// Runs a program the way a shell would, and gives back what it printed and how it ended.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bindorel::testing {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program was killed by a signal
    std::string out;  // stdout (with run_in_terminal: everything the terminal showed)
    std::string err;  // stderr (empty with run_in_terminal)
};

// Runs program with args in working_dir (the current folder when empty), stdout and stderr apart, stdin
// read from stdin_file (empty: /dev/null).
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& working_dir = {}, const std::filesystem::path& stdin_file = {});

// The same with stdout, or stderr, on a file of the caller's (e.g. /dev/full) when one is given; what
// went there is not in the result.
ProgramRun run_program_into(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& working_dir, const std::filesystem::path& stdout_file,
                            const std::filesystem::path& stderr_file = {},
                            const std::filesystem::path& stdin_file = {});

// The same with stdin, stdout and stderr on a pseudo terminal, so that isatty() is true, and with the
// given environment variables set for the program.
ProgramRun run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& working_dir = {},
                           const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace bindorel::testing
