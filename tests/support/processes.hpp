#pragma once

// What a test must not do to its own process: limits on file sizes, and functions run in a child
// process of their own.

#include <filesystem>
#include <functional>
#include <string>

#include <sys/types.h>

namespace bindorel::testing {

// Whether the tests run under AddressSanitizer, several times slower and hungrier than a plain build:
// tests that measure a child process scale their work and bounds by it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UNDER_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UNDER_ASAN = true;
#else
inline constexpr bool UNDER_ASAN = false;
#endif
#else
inline constexpr bool UNDER_ASAN = false;
#endif

// While it lives, files cannot grow beyond limit bytes: a write beyond fails with EFBIG (File too
// large), as on a full disk. Restores the previous limit when it ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long saved_soft_;
    void (*saved_handler_)(int);
};

// In a child process: the first write that would take a file beyond limit bytes kills the process with
// SIGKILL, the file left with the limit's bytes. A death in the middle of writing, at a moment the test
// chooses, without watching the child from outside.
void die_at_file_size(unsigned long limit);

// A function run in a forked child process, for what a test must not do to itself: give up root, be
// killed, meet resource limits, peak memory measured on its own. The child runs setup (if any), then body,
// and sends what body returned, or "failed: " and the message of what it threw, to the parent; it ends
// with _exit, so no destructor or exit handler of the test runs twice.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<std::string()>& body, const std::function<void()>& setup = {});
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void kill(int signal);

    struct Ending {
        bool exited = false;   // by _exit, else by a signal
        int code = 0;          // exit code, or the signal's number
        std::string text;      // what body sent
        long peak_rss_kb = 0;  // the child's largest resident set
        double seconds = 0;    // from start to end
    };
    // Waits for the child's end.
    Ending wait();

private:
    pid_t pid_ = -1;
    int read_end_ = -1;
    double started_ = 0;
};

// Sends signal to child once the file for final has started to grow under its temporary name (see
// temporary_files_of), waiting on the file system's notifications of final's folder (or, until the job
// makes it, of the deepest folder above it that exists). False if the child ended first or nothing
// was written within minutes.
bool signal_while_writing(ChildProcess& child, const std::filesystem::path& final, int signal);

// In a child process: gives up root for the unprivileged user "nobody" (65534), so that file permissions
// apply. Throws when that is not possible.
void drop_root_privileges();

}  // namespace bindorel::testing
