#include "bindorel/pdf/internal/input_file.hpp"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace bindorel::pdf {
namespace {

// Large enough that parsing an object or a run of nearby objects rarely leaves the window; a read longer
// than this goes past it, straight into QPDF's buffer. QPDF reads a long document's objects and streams
// out of order, so that most of a larger window would be read for nothing: with 64 KiB, a booklet of a
// 1,200-page document read its 1 MB file 120 times over.
constexpr std::size_t WINDOW = 4 * 1024;

class WindowedFile final : public InputSource {
public:
    explicit WindowedFile(const std::string& name) : name_(name), file_(QUtil::safe_fopen(name.c_str(), "rb"))
    {
        // The window is the buffer; stdio's own would copy every byte once more.
        std::setvbuf(file_, nullptr, _IONBF, 0);
        if (QUtil::seek(file_, 0, SEEK_END) == -1) {
            const int error = errno;
            std::fclose(file_);
            errno = error;
            QUtil::throw_system_error("seek to " + name_ + ", offset 0 (" + std::to_string(SEEK_END) + ")");
        }
        size_ = QUtil::tell(file_);
    }

    ~WindowedFile() override { std::fclose(file_); }

    WindowedFile(const WindowedFile&) = delete;
    WindowedFile& operator=(const WindowedFile&) = delete;

    std::string const& getName() const override { return name_; }

    qpdf_offset_t tell() override { return position_; }

    void seek(qpdf_offset_t offset, int whence) override
    {
        const qpdf_offset_t base = whence == SEEK_END ? size_ : whence == SEEK_CUR ? position_ : 0;
        using Limits = std::numeric_limits<qpdf_offset_t>;
        const bool overflows = offset > 0 ? base > Limits::max() - offset : base < Limits::min() - offset;
        const qpdf_offset_t target = overflows ? -1 : base + offset;
        if (target < 0 || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) {
            errno = EINVAL;
            QUtil::throw_system_error("seek to " + name_ + ", offset " + std::to_string(offset) + " (" +
                                      std::to_string(whence) + ")");
        }
        position_ = target;
    }

    void rewind() override { position_ = 0; }

    void unreadCh(char) override
    {
        if (position_ > 0) {
            --position_;
        }
    }

    size_t read(char* into, size_t length) override
    {
        last_offset = position_;
        std::size_t done = 0;
        while (done < length) {
            const std::size_t wanted = length - done;
            if (!in_window() && wanted >= WINDOW) {
                const std::size_t got = read_at(position_, into + done, wanted, length);
                if (got == 0) {
                    break;
                }
                done += got;
                position_ += static_cast<qpdf_offset_t>(got);
                continue;
            }
            if (!load(length)) {
                break;
            }
            const std::size_t at = static_cast<std::size_t>(position_ - window_start_);
            const std::size_t taken = std::min(wanted, window_length_ - at);
            std::memcpy(into + done, window_.data() + at, taken);
            done += taken;
            position_ += static_cast<qpdf_offset_t>(taken);
        }
        if (done == 0 && length > 0) {
            // Nothing left: QPDF's source then stands at the end and reports the end as the offset.
            position_ = size_;
            last_offset = size_;
        }
        return done;
    }

    qpdf_offset_t findAndSkipNextEOL() override
    {
        while (load(WINDOW)) {
            const char* start = window_.data() + (position_ - window_start_);
            const char* end = window_.data() + window_length_;
            const char* p = start;
            while (p < end && *p != '\r' && *p != '\n') {
                ++p;
            }
            position_ += p - start;
            if (p < end) {
                const qpdf_offset_t found = position_;
                ++position_;
                while (load(1)) {
                    const char next = window_[static_cast<std::size_t>(position_ - window_start_)];
                    if (next != '\r' && next != '\n') {
                        break;
                    }
                    ++position_;
                }
                return found;
            }
        }
        position_ = size_;
        return size_;
    }

private:
    bool in_window() const
    {
        return position_ >= window_start_ &&
               position_ < window_start_ + static_cast<qpdf_offset_t>(window_length_);
    }

    // Whether the window holds the byte at the position, reading it in when it does not; false at the
    // end of the file. length is what QPDF asked for, for the message of a failed read.
    bool load(std::size_t length)
    {
        if (in_window()) {
            return true;
        }
        if (position_ >= size_) {
            return false;
        }
        window_length_ = 0;  // a read that fails leaves no stale window behind
        window_length_ = read_at(position_, window_.data(), WINDOW, length);
        window_start_ = position_;
        return window_length_ > 0;
    }

    std::size_t read_at(qpdf_offset_t offset, char* into, std::size_t size, std::size_t length)
    {
        if (QUtil::seek(file_, offset, SEEK_SET) == -1) {
            QUtil::throw_system_error("seek to " + name_ + ", offset " + std::to_string(offset) + " (" +
                                      std::to_string(SEEK_SET) + ")");
        }
        const std::size_t got = std::fread(into, 1, size, file_);
        if (got == 0 && std::ferror(file_)) {
            throw QPDFExc(qpdf_e_system, name_, "", last_offset, "read " + std::to_string(length) + " bytes");
        }
        return got;
    }

    std::string name_;
    FILE* file_;
    qpdf_offset_t size_ = 0;
    qpdf_offset_t position_ = 0;
    std::vector<char> window_ = std::vector<char>(WINDOW);
    qpdf_offset_t window_start_ = 0;
    std::size_t window_length_ = 0;
};

}  // namespace

std::shared_ptr<InputSource> _input_file(const std::string& file_name)
{
    return std::make_shared<WindowedFile>(file_name);
}

}  // namespace bindorel::pdf
