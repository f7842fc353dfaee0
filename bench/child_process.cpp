#include "child_process.hpp"

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace bindorel::bench {
namespace {

// Fixed layout, written with one write() of less than PIPE_BUF bytes, so it arrives whole.
struct Report {
    int ok;
    double seconds;
    std::uint64_t output_bytes;
    char error[400];
};

void write_all(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

[[noreturn]] void run_child(int fd, const std::function<std::uintmax_t()>& operation)
{
    Report report{};
    try {
        const auto start = std::chrono::steady_clock::now();
        report.output_bytes = operation();
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report.ok = 1;
    } catch (const std::exception& error) {
        std::snprintf(report.error, sizeof report.error, "%s", error.what());
    } catch (...) {
        std::snprintf(report.error, sizeof report.error, "unknown exception");
    }
    write_all(fd, &report, sizeof report);
    ::close(fd);
    std::fflush(nullptr);
    // No exit handlers or static destructors of the parent's copy: they belong to the parent.
    ::_exit(0);
}

}  // namespace

Measurement measure_in_child(const std::function<std::uintmax_t()>& operation)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    std::fflush(nullptr);  // buffered output would otherwise be printed by the child as well
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid == 0) {
        ::close(fds[0]);
        run_child(fds[1], operation);
    }
    ::close(fds[1]);

    Report report{};
    std::size_t received = 0;
    while (received < sizeof report) {
        const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&report) + received, sizeof report - received);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        received += static_cast<std::size_t>(n);
    }
    ::close(fds[0]);

    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "wait4");
        }
    }

    Measurement result;
    result.peak_rss_kib = usage.ru_maxrss;
    if (received != sizeof report) {
        result.error = WIFSIGNALED(status) ? "child killed by signal " + std::to_string(WTERMSIG(status))
                                           : "child ended without a report";
        return result;
    }
    result.ok = report.ok != 0;
    result.seconds = report.seconds;
    result.output_bytes = report.output_bytes;
    result.error = report.ok != 0 ? std::string() : std::string(report.error);
    return result;
}

}  // namespace bindorel::bench
