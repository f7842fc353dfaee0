#pragma once

#include "bindorel/pdf/records.hpp"

#include <string>
#include <utility>
#include <vector>

namespace bindorel::print {

// How the two sides of each sheet get printed.
enum class DuplexWay {
    SHORT_EDGE,  // by the printer, turning over the short edge
    MANUAL,      // one side at a time: fronts, the stack put back by hand, backs
};

// IPP job attributes by name, in the order they are sent.
using JobOptions = std::vector<std::pair<std::string, std::string>>;

// One job for the print server: the PDF itself, sent as application/pdf.
struct PrintJob {
    pdf::Path file;
    std::string title;  // the file's name
    JobOptions options;

    bool operator==(const PrintJob&) const = default;
};

// The attributes of a job for a booklet file of mode, on the booklet's sheet (A4 unless the booklet
// options chose another) and with copies collated, each sent so that no default of the queue applies.
// SHEETS: the landscape sheets as they are, one to a side, without scaling by the printer. ORDER: two
// pages to a landscape sheet, the printer doing the imposition (number-up=2), each page fitted to its
// half, portrait so that the pair keeps its order. two_sided: "sides=two-sided-short-edge", else
// "one-sided" (a half of a manual duplex). The layout's sheets: the small booklet's are portrait
// ("orientation-requested=3") and turn over the long edge ("two-sided-long-edge"); a zine is always
// one-sided.
JobOptions job_options(pdf::OutputMode mode, int copies, bool two_sided, pdf::SheetSize sheet = pdf::SheetSize::A4,
                       pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// Whether the sheets of layout have a back: all but the zine's.
bool printed_on_both_sides(pdf::BookletLayout layout);

// Whether the sheets of layout turn over their long edge between the sides: the small booklet's.
bool turns_over_long_edge(pdf::BookletLayout layout);

// The IPP media name of sheet: "iso_a4_210x297mm", "iso_a3_297x420mm", "na_letter_8.5x11in",
// "na_legal_8.5x14in".
std::string media_name(pdf::SheetSize sheet);

// The files of a finished result to print, in order: the booklet, or each signature's file.
std::vector<pdf::Path> files_to_print(const pdf::BookletResult& result);

// What result's output is called, without its suffix: "Heft-druckbogen", with signatures the folder's
// "Heft-bindelagen"; the files printed beside it for one request are named after it.
std::string output_stem(const pdf::BookletResult& result);

// One job per file of result, in order, printed on both sides by the printer, on result's sheet.
std::vector<PrintJob> duplex_jobs(const pdf::BookletResult& result, int copies);

// A job for file, named after it.
PrintJob job_for(const pdf::Path& file, pdf::OutputMode mode, int copies, bool two_sided,
                 pdf::SheetSize sheet = pdf::SheetSize::A4, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);
// A job for file, a file of result or a half of one, as result was made: in its mode, on its sheet.
PrintJob job_for(const pdf::Path& file, const pdf::BookletResult& result, int copies, bool two_sided);

// Sends job to printer and returns the job's id once the server has taken the whole document and the
// job has left the held state (the printing itself is not awaited). Throws PrintError with the server's
// reason, after SERVER_TIME_LIMIT at the latest; a job refused halfway or left held is cancelled.
int submit(const std::string& printer, const PrintJob& job);

// Where a job stands, as far as the user is concerned. STOPPED: halted by an error on the way to
// the printer (a filter that failed); it prints only if someone restarts it.
enum class JobOutcome { WAITING, PRINTING, DONE, CANCELLED, FAILED, STOPPED };

// The state of the job id on printer. Throws PrintError when the server cannot be asked or does not
// know the job.
JobOutcome job_outcome(const std::string& printer, int id);

// The German sentence for a job that did not print, e.g. "Der Druckauftrag 12 wurde abgebrochen.";
// "Der Druckauftrag 12 wurde wegen eines Fehlers angehalten." for a stopped one;
// empty for the other outcomes.
std::string outcome_problem(JobOutcome outcome, int id);

}  // namespace bindorel::print
