#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bindorel::batch {

// The whole of bindorel-cli: parses args (without the program name), processes every input in turn
// and returns the exit status (EXIT_DONE, EXIT_REFUSED or EXIT_USAGE). Results (--check, --json, --help,
// --version) go to out; log lines, the progress bar (only when err_is_terminal) and every refusal go to
// err. A refused input does not stop the inputs after it.
int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool err_is_terminal);

}  // namespace bindorel::batch
