#pragma once

// PDFs made in code with QPDF, for tests and benchmarks.

#include "bindorel/pdf/records.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::testing {

using Rect = std::array<double, 4>;  // [left, bottom, right, top]

struct PageSpec {
    Rect media_box = {0, 0, 595, 842};  // left out of the page when inherit_media_box is set
    std::optional<Rect> crop_box;
    std::optional<Rect> trim_box;
    std::optional<int> rotate;
    // Content stream of the page; empty: a page that names its number in Helvetica.
    std::string content;
};

struct DocumentSpec {
    std::vector<PageSpec> pages;
    // Put the first page's MediaBox (and rotate_on_tree, if any) on the page tree instead of the pages.
    bool inherit_media_box = false;
    std::optional<int> rotate_on_tree;
    // Document information entries, keys with their slash ("/Title"), values as text.
    std::map<std::string, std::string> info;
    // Encryption: a user password (needed to open), an owner password, and whether printing is allowed.
    std::optional<std::string> user_password;
    std::optional<std::string> owner_password;
    bool allow_print = true;
};

// count pages of 595 x 842 points, each naming its number.
DocumentSpec numbered_pages(int count);

// Writes the document to path (deterministic bytes).
void write_pdf(const pdf::Path& path, const DocumentSpec& spec);

// Shorthand: a PDF of count numbered A4 portrait pages.
void write_numbered_pdf(const pdf::Path& path, int count);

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
