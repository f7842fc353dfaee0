/*
 * Gives the tests throwaway folders, whole-file input and output, and listings that can be
 * compared directly. Failures to create a folder or write a file are thrown, so a test stops
 * there, while clean-up ignores errors. Listings look at one folder level and do not descend.
 */
#include "support/files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <cstdlib>

namespace bindorel::testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bindorel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs this writable string; path_ is taken only
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Entries cannot be removed from a folder without write permission, so the owner's rights come
    // back first.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_bytes(const pdf::Path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail only when flushed; a failed open is caught here too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string read_bytes(const pdf::Path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const pdf::Path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<pdf::Path> temporary_files_of(const pdf::Path& final)
{
    const std::string prefix = "." + final.filename().string() + ".";
    std::vector<pdf::Path> found;
    for (const auto& entry : std::filesystem::directory_iterator(final.parent_path())) {
        const std::string name = entry.path().filename().string();
        // The length test demands a token: for "report.pdf" the prefix has 12 characters, so
        // ".report.pdf.tmp" with 15 is refused although both ends match.
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace bindorel::testing
