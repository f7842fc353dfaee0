/*
 * Times an operation in a forked child and turns the line of text the child sends back into a
 * Measurement. The report written in the child and the parsing in the parent must agree on prefix
 * and number format.
 */
#include "child_process.hpp"

#include "support/processes.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace bindorel::bench {
namespace {

constexpr const char* REPORT = "ok ";
constexpr const char* FAILED = "failed: ";

}  // namespace

Measurement measure_in_child(const std::function<std::uintmax_t()>& operation)
{
    // The clock is read inside the child, so the cost of forking and waiting stays out of the
    // time.
    testing::ChildProcess child([&] {
        const auto start = std::chrono::steady_clock::now();
        const std::uintmax_t bytes = operation();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char report[64];
        std::snprintf(report, sizeof report, "%s%.9f %ju", REPORT, seconds, bytes);
        return std::string(report);
    });
    const testing::ChildProcess::Ending ending = child.wait();

    Measurement result;
    // Set before the text is looked at, so a failed run carries its peak memory too.
    result.peak_rss_kib = ending.peak_rss_kb;
    const std::string& text = ending.text;
    if (text.rfind(REPORT, 0) == 0) {
        double seconds = 0;
        std::uintmax_t bytes = 0;
        if (std::sscanf(text.c_str() + std::char_traits<char>::length(REPORT), "%lf %ju", &seconds, &bytes) == 2) {
            result.ok = true;
            result.seconds = seconds;
            result.output_bytes = bytes;
            return result;
        }
    }
    if (text.rfind(FAILED, 0) == 0) {
        result.error = text.substr(std::char_traits<char>::length(FAILED));
    } else if (!ending.exited) {
        result.error = "child killed by signal " + std::to_string(ending.code);
    } else {
        result.error = "child ended without a report";
    }
    return result;
}

}  // namespace bindorel::bench
