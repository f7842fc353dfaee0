#pragma once

// Runs one measured operation in a forked child (the test support's ChildProcess), so that each figure
// starts from the same small process and the peak resident set belongs to that operation alone.

#include <cstdint>
#include <functional>
#include <string>

namespace bindorel::bench {

struct Measurement {
    bool ok = false;
    std::string error;          // what() of the exception, or how the child ended, when !ok
    double seconds = 0;         // wall time of the operation inside the child (steady_clock)
    long peak_rss_kib = 0;      // ru_maxrss of the child as reported by wait4
    std::uintmax_t output_bytes = 0;  // whatever the operation returned: the size it wrote
};

// Forks; the child runs operation, timing it, and reports through a pipe; the parent waits with wait4.
// Exceptions in the child become !ok with their message. The caller must not hold threads.
Measurement measure_in_child(const std::function<std::uintmax_t()>& operation);

}  // namespace bindorel::bench
