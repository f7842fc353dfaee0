#pragma once

// Writing files so that a failure never leaves a half-written file under the final name and never
// destroys the previous file of that name. Public, as the print library writes its halves and its
// test sheet the same way.

#include "bindorel/pdf/records.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <system_error>

namespace bindorel::pdf {

// A failure of the file system on an output: what() is the path in native form, ": " and the system's
// reason; path() is the path alone.
class PathError : public std::system_error {
public:
    // folder: the path is a folder that had to be made for the output, not the output itself.
    PathError(std::error_code code, const std::string& native_path, bool folder = false)
        : std::system_error(code, native_path), path_(native_path), folder_(folder)
    {
    }
    const std::string& path() const { return path_; }
    bool is_folder() const { return folder_; }

private:
    std::string path_;
    bool folder_;
};

// Calls write with a stream opened on a new temporary file in the folder of final_path; when write
// returns, flushes and syncs the file and renames it onto final_path (a link at final_path is followed,
// so its target is replaced; a replaced file keeps its permissions). On any failure the temporary file
// is removed and the error propagates; final_path is untouched. Failures of the file system are thrown
// as PathError.
void write_file_atomically(const Path& final_path, const std::function<void(std::FILE*)>& write);

}  // namespace bindorel::pdf
