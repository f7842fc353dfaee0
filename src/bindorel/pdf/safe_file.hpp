#pragma once

// Writing files so that a failure never leaves a half-written file under the final name and never
// destroys the previous file of that name. Public, as the print library writes its halves and its
// test sheet the same way.

#include "bindorel/pdf/records.hpp"
#include "bindorel/pdf/temporary_files.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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

// Files written in full under temporary names beside their targets, then put in place together. A set
// that is dropped before commit() removes its temporary files and leaves every target as it was.
//
// rename(2) puts one file in place atomically: its name holds the old file or the new one, whole. A set
// of files has no such call, so commit() makes the window small instead: every file is written, synced
// and closed, and every target checked, before the first rename; the renames then follow one another
// with nothing in between, and SIGINT, SIGTERM and SIGHUP wait until the last. Only a crash, SIGKILL or
// a power cut between two renames can still leave the targets before it new and those after it old.
class FileSyncer;

class StagedFiles {
public:
    StagedFiles();
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Calls write with a stream opened on a new temporary file in the folder of final_path, then
    // flushes, syncs and closes it; the files after the first are synced in the background while the
    // next are written, and commit() waits for that. On any failure that temporary file is removed and
    // the error propagates; the files staged before stay staged. Failures of the file system throw
    // PathError.
    void write(const Path& final_path, const std::function<void(std::FILE*)>& write);

    // Once every staged file is synced (a failed sync throws its PathError and renames nothing), renames
    // every staged file onto its target, in the order they were written (a link at a target is
    // followed, so its target is replaced; a replaced file keeps its permissions). A target that is a
    // folder fails before anything is renamed; a rename that fails anyway leaves the files renamed
    // before it in place and removes the others.
    void commit();

private:
    struct Staged {
        Path temporary;
        Path target;
        std::unique_ptr<TemporaryName> registration;
    };
    std::vector<Staged> staged_;
    std::unique_ptr<FileSyncer> syncer_;
};

// One file as a set of its own: final_path is replaced whole or not at all.
void write_file_atomically(const Path& final_path, const std::function<void(std::FILE*)>& write);

}  // namespace bindorel::pdf
