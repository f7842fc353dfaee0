#include "bindorel/pdf/temporary_files.hpp"

#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/path_terms.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace bindorel::pdf {
namespace {

// As many temporary files as can exist at once: a signature run keeps every signature of its set
// under a temporary name until the last is written. Untouched slots cost no memory.
constexpr std::size_t SLOTS = std::size_t{1} << 16;

static_assert(std::atomic<const char*>::is_always_lock_free, "the signal handler reads the table without locks");
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the flags without locks");

// Only atomics here: the signal handler may interrupt any thread at any point.
std::atomic<const char*> registered[SLOTS];
// Set by a handler before it reads the table; a name is then never freed, as the handler may be reading it.
std::atomic<bool> removing{false};
std::atomic<int> holders{0};
std::atomic<int> held_signal{0};

std::mutex registering;
std::size_t next_slot = 0;  // where the search for a free slot starts; guarded by registering

#ifndef _WIN32

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Each name starts with its kind, FILE_MARK or FOLDER_MARK, so that one atomic load gives both.
constexpr char FILE_MARK = 'f';
constexpr char FOLDER_MARK = 'd';

void remove_registered()
{
    removing.store(true);
    for (std::atomic<const char*>& slot : registered) {
        const char* name = slot.load();
        if (name != nullptr && name[0] == FILE_MARK) {
            ::unlink(name + 1);
        }
    }
    // A folder inside another one goes first; rmdir() keeps any folder that is not empty.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::atomic<const char*>& slot : registered) {
            const char* name = slot.load();
            if (name != nullptr && name[0] == FOLDER_MARK && ::rmdir(name + 1) == 0) {
                removed = true;
            }
        }
    }
}

extern "C" void on_stop_signal(int signal)
{
    if (holders.load() > 0) {
        const int saved_errno = errno;
        held_signal.store(signal);
        errno = saved_errno;
        return;
    }
    remove_registered();
    // The default action ends the process with the status a shell expects (130 for SIGINT). The
    // signal is blocked while its handler runs and arrives as soon as the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

#endif

}  // namespace

void remove_temporary_files_on_signals()
{
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // A second signal waits until the first has removed the files.
    for (const int signal : STOP_SIGNALS) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (const int signal : STOP_SIGNALS) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

TemporaryName::TemporaryName(const Path& path, Kind kind) : slot_(SLOTS)
{
#ifndef _WIN32
    // Absolute, so that a change of the working folder cannot redirect the removal.
    std::error_code error;
    const Path absolute = std::filesystem::absolute(path, error);
    const std::string& text = (error ? path : absolute).native();
    name_ = std::make_unique<char[]>(text.size() + 2);
    name_[0] = kind == Kind::FOLDER ? FOLDER_MARK : FILE_MARK;
    std::memcpy(name_.get() + 1, text.c_str(), text.size() + 1);

    const std::lock_guard<std::mutex> lock(registering);
    for (std::size_t tried = 0; tried < SLOTS; ++tried) {
        const std::size_t slot = (next_slot + tried) % SLOTS;
        if (registered[slot].load() == nullptr) {
            registered[slot].store(name_.get());
            slot_ = slot;
            next_slot = (slot + 1) % SLOTS;
            return;
        }
    }
    throw PathError(std::error_code(EMFILE, std::generic_category()), native_form(utf8_text(path)));
#else
    // No signal handlers on Windows: Ctrl+C there ends the process without them.
    (void)path;
    (void)kind;
#endif
}

TemporaryName::~TemporaryName()
{
    if (slot_ == SLOTS) {
        return;
    }
    registered[slot_].store(nullptr);
    if (removing.load()) {
        // A handler has started and may hold the pointer; the process ends in a moment anyway.
        static_cast<void>(name_.release());
    }
}

StopSignalsHeld::StopSignalsHeld()
{
    holders.fetch_add(1);
}

StopSignalsHeld::~StopSignalsHeld()
{
    if (holders.fetch_sub(1) == 1) {
        if (const int signal = held_signal.exchange(0); signal != 0) {
            std::raise(signal);
        }
    }
}

}  // namespace bindorel::pdf
