#include "bindorel/pdf/safe_file.hpp"

#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/temporary_files.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace bindorel::pdf {
namespace {

// Links are followed this many times at most, as the kernel does, before a loop is assumed.
constexpr int MAX_LINK_HOPS = 40;

[[noreturn]] void fail(const std::error_code& error, const Path& path)
{
    throw PathError(error, native_form(utf8_text(path)));
}

[[noreturn]] void fail(int error, const Path& path)
{
    fail(std::error_code(error != 0 ? error : EIO, std::generic_category()), path);
}

// The file a write to path really replaces: a link is replaced by nothing, its target is.
Path resolve_links(const Path& path)
{
    Path current = path;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(current, error);
        if (error || !std::filesystem::is_symlink(status)) {
            return current;
        }
        const Path target = std::filesystem::read_symlink(current, error);
        if (error) {
            fail(error, path);
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    fail(ELOOP, path);
}

Path folder_of(const Path& target)
{
    return target.parent_path().empty() ? Path(".") : target.parent_path();
}

#ifdef _WIN32

int open_exclusive(const Path& path)
{
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

std::FILE* stream_on(int fd)
{
    return ::_fdopen(fd, "wb");
}

int descriptor_of(std::FILE* stream)
{
    return ::_fileno(stream);
}

int duplicate_descriptor(std::FILE* stream)
{
    return ::_dup(::_fileno(stream));
}

int sync_descriptor(int fd)
{
    return ::_commit(fd);
}

void close_descriptor(int fd)
{
    ::_close(fd);
}

void keep_permissions(std::FILE*, const Path&)
{
    // A new file takes the folder's access rules, as any file written there does.
}

void move_onto(const Path& from, const Path& to)
{
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fail(std::error_code(static_cast<int>(::GetLastError()), std::system_category()), to);
    }
}

void remove_file(const Path& path)
{
    ::_wunlink(path.c_str());
}

void sync_folder(const Path&)
{
    // MOVEFILE_WRITE_THROUGH has made the move itself durable.
}

#else

// open() rather than mkstemp(): the file gets the permissions the user's umask gives new files.
int open_exclusive(const Path& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

std::FILE* stream_on(int fd)
{
    return ::fdopen(fd, "wb");
}

int descriptor_of(std::FILE* stream)
{
    return ::fileno(stream);
}

int duplicate_descriptor(std::FILE* stream)
{
    return ::fcntl(::fileno(stream), F_DUPFD_CLOEXEC, 0);
}

int sync_descriptor(int fd)
{
    return ::fsync(fd);
}

void close_descriptor(int fd)
{
    ::close(fd);
}

// A file that is replaced keeps its permissions.
void keep_permissions(std::FILE* stream, const Path& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::fchmod(::fileno(stream), existing.st_mode & 0777) != 0) {
            fail(errno, target);
        }
    }
}

void move_onto(const Path& from, const Path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        fail(errno, to);
    }
}

void remove_file(const Path& path)
{
    ::unlink(path.c_str());
}

// Makes the finished file land in its folder's entry on disk too; a failure here loses nothing written.
void sync_folder(const Path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

// A hidden name beside the target that nothing else uses; created exclusively, so it is ours alone. The
// name is registered before the file exists, so that no stop signal can come between the two.
int create_temporary(const Path& target, Path& temporary, std::unique_ptr<TemporaryName>& registration)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char token[17];
        std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(random()));
        Path name = ".";
        name += target.filename();
        name += "." + std::string(token) + ".tmp";
        temporary = folder_of(target) / name;
        registration = std::make_unique<TemporaryName>(temporary);
        const int fd = open_exclusive(temporary);
        if (fd >= 0) {
            return fd;
        }
        const int error = errno;
        registration.reset();
        if (error != EEXIST) {
            fail(error, target);
        }
    }
    fail(EEXIST, target);
}

bool is_folder(const Path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

}  // namespace

// Waits for the disk in the background: a set of many files (a signature run writes one per signature)
// is made while the ones before are synced, instead of waiting for the disk once per file.
class FileSyncer {
public:
    ~FileSyncer()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Syncs and closes fd, a descriptor of the file that takes target's name.
    void add(int fd, const Path& target)
    {
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (...) {
                close_descriptor(fd);
                throw;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_.emplace_back(fd, target);
        }
        wake_.notify_one();
    }

    // Returns once every file added is synced; throws PathError for the first that could not be.
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return waiting_.empty() && !syncing_; });
        if (failure_) {
            fail(failure_->first, failure_->second);
        }
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            auto [fd, target] = std::move(waiting_.front());
            waiting_.pop_front();
            syncing_ = true;
            lock.unlock();
            const int error = sync_descriptor(fd) == 0 ? 0 : errno;
            close_descriptor(fd);
            lock.lock();
            syncing_ = false;
            if (error != 0 && !failure_) {
                failure_.emplace(error, std::move(target));
            }
            if (waiting_.empty()) {
                done_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::pair<int, Path>> waiting_;
    bool syncing_ = false;
    bool stopping_ = false;
    std::optional<std::pair<int, Path>> failure_;
    std::thread thread_;
};

StagedFiles::StagedFiles() = default;

StagedFiles::~StagedFiles()
{
    for (const Staged& file : staged_) {
        remove_file(file.temporary);
    }
}

void StagedFiles::write(const Path& final_path, const std::function<void(std::FILE*)>& write)
{
    Staged file{.temporary = {}, .target = resolve_links(final_path), .registration = {}};
    const Path& target = file.target;
    const int fd = create_temporary(target, file.temporary, file.registration);

    // Not zeroed: a small file would otherwise touch the whole mebibyte.
    constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 20;
    const std::unique_ptr<char[]> buffer(new char[BUFFER_BYTES]);
    std::FILE* stream = stream_on(fd);
    if (stream == nullptr) {
        const int error = errno;
#ifdef _WIN32
        ::_close(fd);
#else
        ::close(fd);
#endif
        remove_file(file.temporary);
        fail(error, target);
    }
    // Writers hand over a few bytes at a time; a large buffer keeps the calls to the system few. It lives
    // until the stream is closed, here or below.
    std::setvbuf(stream, buffer.get(), _IOFBF, BUFFER_BYTES);
    try {
        keep_permissions(stream, target);
        // A buffered write that failed inside write() leaves only the stream's error flag and errno.
        errno = 0;
        write(stream);
        const int write_error = errno;
        errno = 0;
        if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
            fail(errno != 0 ? errno : write_error, target);
        }
        // The first file of a set, and so a set of one, is synced here: a thread would cost more than it
        // saves (and would leave the allocator working for several threads from then on). The ones after
        // it get a descriptor of their own, synced after the stream and its buffer are gone.
        int kept = -1;
        if (staged_.empty()) {
            if (sync_descriptor(descriptor_of(stream)) != 0) {
                fail(errno, target);
            }
        } else if (kept = duplicate_descriptor(stream); kept < 0) {
            fail(errno, target);
        }
        std::FILE* closing = stream;
        stream = nullptr;
        if (std::fclose(closing) != 0) {
            const int error = errno;
            if (kept >= 0) {
                close_descriptor(kept);
            }
            fail(error, target);
        }
        if (kept >= 0) {
            if (!syncer_) {
                syncer_ = std::make_unique<FileSyncer>();
            }
            syncer_->add(kept, target);
        }
    } catch (...) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        remove_file(file.temporary);
        throw;
    }
    staged_.push_back(std::move(file));
}

void StagedFiles::commit()
{
    if (syncer_) {
        syncer_->wait();
    }
    // rename(2) would refuse a folder only once the files before it are in place.
    for (const Staged& file : staged_) {
        if (is_folder(file.target)) {
            fail(EISDIR, file.target);
        }
    }
    std::vector<Path> folders;
    {
        const StopSignalsHeld held;
        for (std::size_t i = 0; i < staged_.size(); ++i) {
            try {
                move_onto(staged_[i].temporary, staged_[i].target);
            } catch (...) {
                // The files before it are in place; the destructor removes the rest.
                staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
                throw;
            }
        }
        for (const Staged& file : staged_) {
            if (std::find(folders.begin(), folders.end(), folder_of(file.target)) == folders.end()) {
                folders.push_back(folder_of(file.target));
            }
        }
        staged_.clear();
    }
    for (const Path& folder : folders) {
        sync_folder(folder);
    }
}

void write_file_atomically(const Path& final_path, const std::function<void(std::FILE*)>& write)
{
    StagedFiles file;
    file.write(final_path, write);
    file.commit();
}

}  // namespace bindorel::pdf
