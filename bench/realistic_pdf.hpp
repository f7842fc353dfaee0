#pragma once

// Input documents for the benchmark that resemble what users feed the program: A4 pages of running text
// in an embedded TrueType font shared by all pages, a vector chart and a small photo-like image per page.

#include <filesystem>

namespace bindorel::bench {

// Writes a PDF of `pages` pages to path. font_file must be a TrueType font with a Unicode cmap; it is
// embedded once as /FontFile2. The same arguments always give the same bytes. Throws std::runtime_error
// when the font cannot be read or parsed.
void write_realistic_pdf(const std::filesystem::path& path, int pages, const std::filesystem::path& font_file);

}  // namespace bindorel::bench
