#pragma once

// What a job makes sure of around the files it writes: that none of them is its own input, that a run
// names the older signature files it leaves in its folder, and that a failed run leaves no empty folder
// of its own making.

#include "bindorel/pdf/records.hpp"
#include "bindorel/pdf/temporary_files.hpp"

#include <memory>

#include <string>
#include <vector>

namespace bindorel::pdf {

// Whether candidate names the same file as input: the same path, through symbolic links, or a hard link
// (the same file on the same device). A candidate that does not exist is never the input.
bool _is_same_file(const Path& input, const Path& candidate);

// Refuses with InvalidValueError("Die Ausgabe darf nicht die Eingabe-PDF selbst sein.") when a file the
// run would write is its input: the output file of a single-output run; the folder, a signature file or
// the print plan of a signature run.
void _refuse_output_that_is_input(const Path& input, const Path& output, const BookletResult& plan);

// The names of the files "{stem}-lage-{index:02}.pdf" in folder whose index is above signature_count,
// in the order of their index: signature files of an earlier, longer run.
std::vector<std::string> _stale_signature_files(const Path& folder, const Path& input, int signature_count);

// The line that names them, in the log and at the end of the print plan.
std::string _stale_files_line(const std::vector<std::string>& names);

// The folders that creating folder (with its missing parents) makes, found when it is made; unless
// kept, those of them that are still empty are removed again when it ends, the deepest first, and by
// the handlers of a stop signal until then.
class CreatedFolders {
public:
    explicit CreatedFolders(const Path& folder);
    ~CreatedFolders();
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;

    void keep()
    {
        missing_.clear();
        registrations_.clear();
    }

private:
    std::vector<Path> missing_;  // the deepest first
    std::vector<std::unique_ptr<TemporaryName>> registrations_;
};

}  // namespace bindorel::pdf
