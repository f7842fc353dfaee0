#pragma once

// Temporary files of writes in progress and the folders a run has made, and what becomes of them when
// the process is stopped by SIGINT, SIGTERM or SIGHUP (Ctrl+C, a closed terminal, a logout): the files
// are removed, then the folders if they are empty, and the process ends as the signal would have ended it.

#include "bindorel/pdf/records.hpp"

#include <memory>

namespace bindorel::pdf {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP; a signal the process ignores stays ignored
// (a program started with nohup, or in the background by a shell). Called once by a program, before
// it writes anything; without it a stopped process leaves its temporary files behind.
void remove_temporary_files_on_signals();

// The name of a temporary file, or of a folder a run makes, known to the signal handlers while the
// object lives. The handlers may only remove what was registered before the signal came: they read a
// fixed table of C strings, the one thing that is safe inside a signal handler. Register the name
// before the file or folder is created. A folder is only ever removed when it is empty.
class TemporaryName {
public:
    enum class Kind { FILE, FOLDER };
    explicit TemporaryName(const Path& path, Kind kind = Kind::FILE);
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

private:
    std::size_t slot_;
    std::unique_ptr<char[]> name_;
};

// While one lives, the three signals wait: a set of files being put in place is not cut in two. The
// signal that came in between is raised once the last of them ends.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
};

}  // namespace bindorel::pdf
