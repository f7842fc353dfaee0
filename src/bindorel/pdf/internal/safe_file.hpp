#pragma once

// Writing files so that a failure never leaves a half-written file under the final name and never
// destroys the previous file of that name.

#include "bindorel/pdf/records.hpp"

#include <cstdio>
#include <functional>

namespace bindorel::pdf {

// Calls write with a stream opened on a new temporary file in the folder of final_path; when write
// returns, flushes and syncs the file and renames it onto final_path (a link at final_path is followed,
// so its target is replaced; a replaced file keeps its permissions). On any failure the temporary file
// is removed and the error propagates; final_path is untouched. Failures of the file system are thrown
// as std::system_error with the path in native form as the message before the system's reason.
void write_file_atomically(const Path& final_path, const std::function<void(std::FILE*)>& write);

}  // namespace bindorel::pdf
