#pragma once

// A CUPS server of the tests' own: its configuration, spool and logs in a temporary folder, listening
// on a free port of 127.0.0.1, with cups-pdf virtual printers. The machine's own print service is never
// asked: while the server lives, CUPS_SERVER names it for this process and the programs it starts.

#include "support/files.hpp"
#include "support/recipes.hpp"

#include <sys/types.h>

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::testing {

// The queues the server offers: one whose printer description declares two-sided printing (a copy of
// the cups-pdf PPD with a Duplex option added), one without it (cups-pdf's own PPD).
inline const std::string DUPLEX_PRINTER = "Bindorel-Duplex";
inline const std::string SIMPLEX_PRINTER = "Bindorel-Einseitig";

// A line for add_queue: the queue's filter for PDF fails, so that its jobs stop with an error.
inline const std::string FAILING_FILTER = "*cupsFilter: \"application/pdf 0 /bin/false\"";

class CupsTestServer {
public:
    // Starts cupsd and waits until it answers; with queues, adds both queues and makes default_printer
    // the default. Throws when the server does not come up within a generous time.
    explicit CupsTestServer(bool with_queues = true, const std::string& default_printer = DUPLEX_PRINTER);
    // Stops the server by its pid (SIGTERM, then SIGKILL), removes the files cups-pdf wrote for the
    // names of unique_stem() and restores CUPS_SERVER.
    ~CupsTestServer();
    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Stops the server now; CUPS_SERVER still names its port, where nothing answers any more.
    void stop();

    // The job's attributes as text by name (sides, number-up, copies, job-name, job-state, ...),
    // read from the server over IPP; completed jobs included.
    std::map<std::string, std::string> job_attributes(int job_id) const;

    // Waits until the job has ended (completed, cancelled or aborted) and returns its job-state
    // ("completed", ...). Throws after the bounded wait.
    std::string wait_for_job(int job_id, std::chrono::seconds limit = std::chrono::seconds(120)) const;
    // The same, ending also at the job-state named ("processing-stopped", ...).
    std::string wait_for_state(int job_id, const std::string& state,
                               std::chrono::seconds limit = std::chrono::seconds(120)) const;

    // The PDF that cups-pdf wrote for the job: in the folder PDF of the job's user's home, named after
    // the job's title (maybe shortened) and ending in "-job_{id}.pdf". Waits for it within a bounded
    // time; moves it to target so that repeated runs do not mix up their files.
    pdf::Path take_printed_pdf(const std::string& title, int job_id, const pdf::Path& target) const;

    // The document of the job as the server keeps it in its spool, byte for byte: what was sent.
    std::string spooled_document(int job_id) const;

    // Adds a cups-pdf queue, two-sided or not as the two of the server, whose printer description has
    // extra lines added (a filter of its own, ...) and lines replaced (each line that starts with a
    // pair's first text becomes its second); remove_queue takes it away again.
    using PpdLines = std::vector<std::pair<std::string, std::string>>;
    void add_queue(const std::string& name, bool duplex, const std::string& extra_ppd_lines,
                   const PpdLines& replaced_lines = {}) const;
    void remove_queue(const std::string& name) const;

    // Sets the queue's own job defaults, as an administrator would: "number-up-default=2", ...
    void set_queue_defaults(const std::string& printer, const std::vector<std::string>& defaults) const;

    // cupsd's error log, for the message of a failing test.
    std::string error_log() const;

private:
    void run_lpadmin(const std::vector<std::string>& args) const;

    TempDir folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::optional<std::string> saved_server_;
};

// A printed page as the tests compare it, on the paper as the printer sees it (the page's /Rotate,
// which only tells viewers how to show it, left out): the input page numbers ("Seite N") in reading
// order, and by how many degrees counter-clockwise the content stands turned on the paper (0, 90, 180
// or 270), told by where the numbers are: the fixtures name each page near its foot.
// word_length: how long the longest word "Seite" of the page is on the paper, in points: the size the
// pages were printed at.
struct PrintedPage {
    std::string numbers;
    int turn = 0;
    double word_length = 0;
};
std::vector<PrintedPage> printed_pages(const pdf::Path& pdf);

// Where the fixture's page numbers stand on each page, in reading order of the file: their centres in
// points from the page's top left corner (as pdftotext measures, /Rotate included).
using Point = std::array<double, 2>;
std::vector<std::vector<Point>> printed_number_centres(const pdf::Path& pdf);

// Each page's paper size (its /Rotate left out), in whole points, e.g. "595x842" for A4.
std::vector<std::string> printed_sizes(const pdf::Path& pdf);

// The text of the whole PDF, as pdftotext reads it.
std::string printed_text(const pdf::Path& pdf);

// A name no other run of the tests uses, for titles that find cups-pdf's files again (and remove them).
std::string unique_stem(const std::string& hint);

}  // namespace bindorel::testing
