#pragma once

// PDFs made in code with QPDF, for tests and benchmarks.

#include "bindorel/pdf/records.hpp"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace bindorel::testing {

using Rect = std::array<double, 4>;  // [left, bottom, right, top]
using Rgb = std::array<unsigned char, 3>;

// An annotation with a normal appearance: content drawn in the form space [0 0 width height] of its
// rectangle. flags is /F (4: printed); an empty appearance leaves /AP out. entries are further
// dictionary entries in PDF syntax ("/C [1 0 0] /IC [0 0 1]").
struct AnnotationRecipe {
    Rect rect;
    std::string appearance;
    int flags = 4;
    std::string subtype = "/Square";
    std::string entries = {};
};

// A filled text field on a page, without an appearance: the document asks viewers to build one
// (/NeedAppearances), in Helvetica of font_size points.
struct TextFieldRecipe {
    Rect rect;
    std::string name;
    std::string value;
    double font_size = 24;
    // Further dictionary entries in PDF syntax ("/Ff 16777216 /MaxLen 8").
    std::string entries = {};
};

struct PageRecipe {
    Rect media_box = {0, 0, 595, 842};  // left out of the page when inherit_media_box is set
    std::optional<Rect> crop_box;
    std::optional<Rect> trim_box;
    std::optional<int> rotate;
    // Content stream of the page; empty: a page that names its number in Helvetica.
    std::string content;
    // Several content streams instead, read one after the other as if they were one.
    std::vector<std::string> content_streams;
    std::vector<AnnotationRecipe> annotations;
    std::vector<TextFieldRecipe> text_fields;
    // Page-tree position: put the page under an intermediate /Pages node carrying this /Rotate.
    std::optional<int> rotate_on_parent;
};

struct DocumentRecipe {
    std::vector<PageRecipe> pages;
    // Put the first page's MediaBox (and rotate_on_tree, if any) on the page tree instead of the pages.
    bool inherit_media_box = false;
    std::optional<int> rotate_on_tree;
    // Document information entries, keys with their slash ("/Title"), values as text.
    std::map<std::string, std::string> info;
    // Store the information values as indirect objects; keys whose value is an indirect null.
    bool indirect_info_values = false;
    std::vector<std::string> null_info_keys;
    // The version in the file's header, e.g. "1.7"; empty: what QPDF writes for the content.
    std::string pdf_version;
    // Encryption: a user password (needed to open), an owner password (the user password when left
    // out), and whether printing is allowed.
    std::optional<std::string> user_password;
    std::optional<std::string> owner_password;
    bool allow_print = true;
};

// count pages of 595 x 842 points, each naming its number.
DocumentRecipe numbered_pages(int count);

// Writes the document to path (deterministic bytes unless encrypted).
void write_pdf(const pdf::Path& path, const DocumentRecipe& recipe);

// Shorthand: a PDF of count numbered A4 portrait pages.
void write_numbered_pdf(const pdf::Path& path, int count);

// A PDF of count numbered pages whose cross-reference offset is wrong: readers must reconstruct it.
void write_damaged_pdf(const pdf::Path& path, int count);

// A PDF written by hand, for structures QPDF would not write: the object bodies, numbered from 1 (object 1
// is the catalog), behind a header and in front of a correct cross-reference table and a trailer with
// /Size, /Root 1 0 R and the entries of extra_trailer ("/Info 5 0 R").
std::string raw_pdf(const std::vector<std::string>& objects, const std::string& extra_trailer = "");

// The body of a stream object: "<< {dict} /Length n >>" and the data.
std::string raw_stream(const std::string& dict, const std::string& data);

// data compressed for /FlateDecode.
std::string deflated(const std::string& data);

// Data for /FlateDecode that inflates to prefix followed by `size` zero bytes (any size, gigabytes
// included), made without compressing that much: one fixed-Huffman block of repeated matches, about 1/160
// of size. Nest it in deflated() for a smaller bomb: [/FlateDecode /FlateDecode].
std::string zero_bomb(unsigned long long size, const std::string& prefix = "");

void write_bytes(const pdf::Path& path, const std::string& bytes);
std::string read_bytes(const pdf::Path& path);

// A PDF of count pages that share one content stream and one resource dictionary, with object streams:
// a long document in a small, quickly written file.
void write_many_pages_pdf(const pdf::Path& path, int count);

// Content that fills the rectangle with one colour.
std::string fill(const Rect& rect, const Rgb& colour);

// One page rendered by poppler's pdftoppm, as RGB pixels (row by row, top row first).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const;
    // The share of pixels in [x0, x1) x [y0, y1) (pixel coordinates, top left origin) close to colour.
    double share(int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance = 40) const;
};
// page is 1-based; dpi 72 maps one point to one pixel.
Image render_page(const pdf::Path& pdf, int page, double dpi = 72);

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

// In a child process: gives up root for the unprivileged user "nobody" (65534), so that file permissions
// apply. Throws when that is not possible.
void drop_root_privileges();

// A fresh, empty folder below the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const pdf::Path& path() const { return path_; }
    pdf::Path operator/(const std::string& name) const { return path_ / name; }

private:
    pdf::Path path_;
};

}  // namespace bindorel::testing
