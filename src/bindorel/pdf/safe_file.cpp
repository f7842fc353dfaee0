#include "bindorel/pdf/safe_file.hpp"

#include "bindorel/pdf/path_terms.hpp"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bindorel::pdf {
namespace {

// Links are followed this many times at most, as the kernel does, before a loop is assumed.
constexpr int MAX_LINK_HOPS = 40;

std::string utf8_text(const Path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(int error, const Path& path)
{
    throw std::system_error(error != 0 ? error : EIO, std::generic_category(), native_form(utf8_text(path)));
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
            fail(error.value(), path);
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    fail(ELOOP, path);
}

// A hidden name beside the target that nothing else uses; created with O_EXCL, so it is ours alone.
// open() rather than mkstemp(): the file gets the permissions the user's umask gives new files.
int create_temporary(const Path& target, Path& temporary)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char token[17];
        std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(random()));
        temporary = folder / ("." + target.filename().string() + "." + token + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            fail(errno, target);
        }
    }
    fail(EEXIST, target);
}

// Makes the finished file land in its folder's entry on disk too; a failure here loses nothing written.
void sync_folder(const Path& target)
{
    const Path folder = target.parent_path().empty() ? Path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void write_file_atomically(const Path& final_path, const std::function<void(std::FILE*)>& write)
{
    const Path target = resolve_links(final_path);
    Path temporary;
    const int fd = create_temporary(target, temporary);

    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(error, target);
    }
    try {
        // A file that is replaced keeps its permissions.
        struct stat existing {};
        if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            if (::fchmod(::fileno(stream), existing.st_mode & 0777) != 0) {
                fail(errno, target);
            }
        }
        // A buffered write that failed inside write() leaves only the stream's error flag and errno.
        errno = 0;
        write(stream);
        const int write_error = errno;
        errno = 0;
        if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
            fail(errno != 0 ? errno : write_error, target);
        }
        if (::fsync(::fileno(stream)) != 0) {
            fail(errno, target);
        }
        std::FILE* closing = stream;
        stream = nullptr;
        if (std::fclose(closing) != 0) {
            fail(errno, target);
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            fail(errno, target);
        }
    } catch (...) {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        ::unlink(temporary.c_str());
        throw;
    }
    sync_folder(target);
}

}  // namespace bindorel::pdf
