#pragma once

// Files and folders for the tests: a private temporary folder, whole files in and out, folder listings
// and lines of text.

#include "bindorel/pdf/records.hpp"

#include <string>
#include <vector>

namespace bindorel::testing {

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

void write_bytes(const pdf::Path& path, const std::string& bytes);
std::string read_bytes(const pdf::Path& path);

// The names of the entries of folder, sorted.
std::vector<std::string> names_in(const pdf::Path& folder);

// The temporary files of writes in progress to final: hidden names beside it, ".{name}.{token}.tmp".
std::vector<pdf::Path> temporary_files_of(const pdf::Path& final);

// The lines of text, without their line ends; a last line end starts no further line.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace bindorel::testing
