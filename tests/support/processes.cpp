/*
 * Runs test code in a child process, measures it and can stop it at a chosen moment. The
 * constructor of ChildProcess forks and connects a pipe; wait() collects the text, the time, the
 * peak memory and the way the child ended. signal_while_writing comes between the two and sends
 * its signal once a temporary file of the output has content. The file size limits and the change
 * of user affect the process that calls them, and setup is the place to apply them to the child
 * alone.
 */
#include "support/processes.hpp"

#include "support/files.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>

#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bindorel::testing {

FileSizeLimit::FileSizeLimit(unsigned long limit)
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    saved_soft_ = current.rlim_cur;
    // Without this the process would be killed by SIGXFSZ instead of seeing the error.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; raising it back in the destructor needs no rights as long as
    // the hard one stays.
    current.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = static_cast<rlim_t>(saved_soft_);
    setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, saved_handler_);
}

// Unlike FileSizeLimit this has no way back: the process ends in the middle of its write, without
// destructors or cleanup. In a ChildProcess, wait() then reports exited as false and 9 as the
// code.
void die_at_file_size(unsigned long limit)
{
    // The signal comes with the write that meets the limit, before the writer runs on.
    std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &current);
}

namespace {

double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void send_all(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t written = ::write(fd, text.data() + sent, text.size() - sent);
        if (written <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::function<std::string()>& body, const std::function<void()>& setup)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    started_ = now_seconds();
    // What the parent has buffered would otherwise be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(ends[0]);
        std::string text;
        try {
            if (setup) {
                setup();
            }
            text = body();
        } catch (const std::exception& error) {
            text = std::string("failed: ") + error.what();
        } catch (...) {
            text = "failed: an exception that is no std::exception";
        }
        // Reached after an exception too, so a failure arrives as text along with the exit code 0.
        send_all(ends[1], text);
        ::close(ends[1]);
        ::_exit(0);
    }
    ::close(ends[1]);
    read_end_ = ends[0];
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (read_end_ >= 0) {
        ::close(read_end_);
    }
}

void ChildProcess::kill(int signal)
{
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
}

ChildProcess::Ending ChildProcess::wait()
{
    Ending ending;
    char buffer[4096];
    ssize_t got = 0;
    // Comes before wait4, so a long text cannot block the child while the parent waits.
    while ((got = ::read(read_end_, buffer, sizeof buffer)) > 0) {
        ending.text.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid_, &status, 0, &usage) != pid_) {
        throw std::runtime_error("wait4 failed");
    }
    // Marks the child as collected: the destructor and kill() leave the id alone, which the system
    // may give to another process.
    pid_ = -1;
    ending.seconds = now_seconds() - started_;
    ending.peak_rss_kb = usage.ru_maxrss;
    ending.exited = WIFEXITED(status);
    ending.code = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return ending;
}

// True means that the signal went out while a temporary file had content; false, that the child
// ended first or five minutes passed. The child is not collected, so wait() still has to follow.
bool signal_while_writing(ChildProcess& child, const std::filesystem::path& final, int signal)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0) {
        throw std::runtime_error("inotify failed");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool sent = false;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        // The folder that the job is still to make is watched through the deepest one that exists.
        std::error_code not_there;
        std::filesystem::path watched = final.parent_path();
        // For /a/b/c.pdf with only /a in place, /a is watched. Later rounds look again and move on
        // to /a/b once it is there.
        while (!std::filesystem::is_directory(watched, not_there) && watched.has_relative_path()) {
            watched = watched.parent_path();
        }
        if (::inotify_add_watch(watch, watched.c_str(), IN_CREATE | IN_MODIFY) < 0) {
            throw std::runtime_error("inotify failed on " + watched.string());
        }
        // A folder made between looking and watching sends no event to the new watch: look again at once.
        if (watched != final.parent_path() && std::filesystem::is_directory(final.parent_path(), not_there)) {
            continue;
        }
        // Looked at after every event, and once before the first: the write may have begun already.
        for (const std::filesystem::path& temporary :
             watched == final.parent_path() ? temporary_files_of(final) : std::vector<std::filesystem::path>{}) {
            std::error_code error;
            // An empty file does not count as begun. The error matters as well: if the file was
            // renamed or removed meanwhile, the size comes back as the largest number, which is
            // above 0.
            if (std::filesystem::file_size(temporary, error) > 0 && !error) {
                sent = ::kill(child.pid(), signal) == 0;
                break;
            }
        }
        siginfo_t ended{};
        // WNOWAIT leaves the ended child for wait() to collect. With WNOHANG a running child gives
        // success and leaves si_pid at 0, which is why the structure starts out zeroed.
        if (sent || ::waitid(P_PID, static_cast<id_t>(child.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            ended.si_pid != 0) {
            break;
        }
        pollfd events{.fd = watch, .events = POLLIN, .revents = 0};
        // The end of the child makes no event in the folder, so the wait lasts 20 milliseconds at
        // most before both are checked again.
        if (::poll(&events, 1, 20) > 0) {
            char buffer[64 * 1024];
            // What the events say is not used. They are read to empty the queue, or the next poll
            // would return at once.
            [[maybe_unused]] const ssize_t drained = ::read(watch, buffer, sizeof buffer);
        }
    }
    ::close(watch);
    return sent;
}

// Needs root to begin with, and gives up groups before the user, as the last step takes away the
// right to the others.
void drop_root_privileges()
{
    constexpr uid_t NOBODY = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
        throw std::runtime_error("cannot become the user nobody");
    }
}

}  // namespace bindorel::testing
