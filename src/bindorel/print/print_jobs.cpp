#include "bindorel/print/print_jobs.hpp"

#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_server.hpp"

#include <array>
#include <optional>
#include <fstream>

namespace bindorel::print {
namespace {

// The job's state as the server tells it now; absent when it does not answer.
// A request about printer, with the operation attributes every request needs.
ipp_t* printer_request(ipp_op_t operation, const std::string& printer)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     printer.c_str());
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// The job's state as the server tells it now; absent when it does not answer.
std::optional<ipp_jstate_t> current_state(const ServerConnection& server, const std::string& printer, int id)
{
    ipp_t* request = printer_request(IPP_OP_GET_JOB_ATTRIBUTES, printer);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(server.http(), request, "/");
    std::optional<ipp_jstate_t> state;
    if (ipp_attribute_t* found = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        found != nullptr && !server.timed_out()) {
        state = static_cast<ipp_jstate_t>(ippGetInteger(found, 0));
    }
    ippDelete(response);
    return state;
}

}  // namespace

std::string media_name(pdf::SheetSize sheet)
{
    // The output's sheet: what the engine writes in mode SHEETS and what ORDER is imposed on.
    switch (sheet) {
    case pdf::SheetSize::A3:
        return "iso_a3_297x420mm";
    case pdf::SheetSize::LETTER:
        return "na_letter_8.5x11in";
    case pdf::SheetSize::LEGAL:
        return "na_legal_8.5x14in";
    case pdf::SheetSize::A4:
        break;
    }
    return "iso_a4_210x297mm";
}

bool printed_on_both_sides(pdf::BookletLayout layout)
{
    return layout != pdf::BookletLayout::ZINE;
}

bool turns_over_long_edge(pdf::BookletLayout layout)
{
    return layout == pdf::BookletLayout::SMALL;
}

JobOptions job_options(pdf::OutputMode mode, int copies, bool two_sided, pdf::SheetSize sheet,
                       pdf::BookletLayout layout)
{
    JobOptions options{{"media", media_name(sheet)}};
    // Every attribute that shapes the page is sent, whatever the queue's own defaults say: a default of
    // two pages per side or of landscape would shrink or swap the booklet's pages.
    if (mode == pdf::OutputMode::SHEETS) {
        // The sheets are already the size of the paper; "fit" would shrink them by the printer's margins.
        options.emplace_back("print-scaling", "none");
        options.emplace_back("number-up", "1");
        if (turns_over_long_edge(layout)) {
            // The small booklet's sheets are portrait; asked for, no queue default turns them.
            options.emplace_back("orientation-requested", "3");
        }
    } else {
        // Each page fills its half as in SHEETS; without "fit" the filters shrink every page that is not
        // the sheet's own size.
        options.emplace_back("print-scaling", "fit");
        options.emplace_back("number-up", "2");
        // Portrait pages go side by side on a landscape sheet by themselves, the first on the left.
        // Asking for landscape ("orientation-requested") would turn each page first and swap the pair.
        options.emplace_back("orientation-requested", "3");
    }
    const char* both_sides = turns_over_long_edge(layout) ? "two-sided-long-edge" : "two-sided-short-edge";
    options.emplace_back("sides", two_sided && printed_on_both_sides(layout) ? both_sides : "one-sided");
    options.emplace_back("copies", std::to_string(copies));
    options.emplace_back("multiple-document-handling", "separate-documents-collated-copies");
    return options;
}

std::vector<pdf::Path> files_to_print(const pdf::BookletResult& result)
{
    if (!result.sheets_per_signature()) {
        return result.output_paths();
    }
    std::vector<pdf::Path> files;
    for (const pdf::SignatureInfo& signature : result.signatures()) {
        if (signature.output_path()) {
            files.push_back(*signature.output_path());
        }
    }
    return files;
}

std::string output_stem(const pdf::BookletResult& result)
{
    const std::vector<pdf::Path>& outputs = result.output_paths();
    if (outputs.empty()) {
        return "heft";
    }
    // With signatures the outputs lie in the run's folder, which names the booklet.
    return (result.sheets_per_signature() ? outputs.front().parent_path() : outputs.front()).stem().string();
}

PrintJob job_for(const pdf::Path& file, pdf::OutputMode mode, int copies, bool two_sided, pdf::SheetSize sheet,
                 pdf::BookletLayout layout)
{
    return PrintJob{.file = file,
                    .title = file.filename().string(),
                    .options = job_options(mode, copies, two_sided, sheet, layout)};
}

PrintJob job_for(const pdf::Path& file, const pdf::BookletResult& result, int copies, bool two_sided)
{
    return job_for(file, result.mode(), copies, two_sided, result.options().sheet, result.options().layout);
}

std::vector<PrintJob> duplex_jobs(const pdf::BookletResult& result, int copies)
{
    std::vector<PrintJob> jobs;
    for (const pdf::Path& file : files_to_print(result)) {
        jobs.push_back(job_for(file, result, copies, true));
    }
    return jobs;
}

int submit(const std::string& printer, const PrintJob& job)
{
    std::ifstream in(job.file, std::ios::binary);
    if (!in) {
        throw PrintError("Die Datei " + job.file.string() + " kann nicht gelesen werden.");
    }

    const ServerConnection server;
    // libcups reports a queue it does not know as an internal error; asked first, the server says so.
    // Asked on this connection, not through cupsGetNamedDest, whose fallbacks wait a minute each.
    ipp_t* response = cupsDoRequest(server.http(), printer_request(IPP_OP_GET_PRINTER_ATTRIBUTES, printer), "/");
    ippDelete(response);
    const ipp_status_t status = cupsLastError();
    if (!server.timed_out() && status == IPP_STATUS_ERROR_NOT_FOUND) {
        throw PrintError("Der Druckauftrag wurde abgelehnt: Den Drucker „" + printer + "“ gibt es nicht.");
    }
    if (server.timed_out() || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        throw PrintError(server.error_text("Der Druckauftrag wurde abgelehnt"));
    }
    cups_option_t* options = nullptr;
    int option_count = 0;
    for (const auto& [name, value] : job.options) {
        option_count = cupsAddOption(name.c_str(), value.c_str(), option_count, &options);
    }
    const int id = cupsCreateJob(server.http(), printer.c_str(), job.title.c_str(), option_count, options);
    cupsFreeOptions(option_count, options);
    if (id == 0) {
        throw PrintError(server.error_text("Der Druckauftrag wurde abgelehnt"));
    }

    const auto refuse = [&](const std::string& message) {
        cupsCancelJob2(server.http(), printer.c_str(), id, 0);
        throw PrintError(message);
    };
    if (cupsStartDocument(server.http(), printer.c_str(), id, job.title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        refuse(server.error_text("Der Druckauftrag wurde abgelehnt"));
    }
    std::array<char, 65536> buffer{};
    while (in) {
        in.read(buffer.data(), buffer.size());
        const auto length = static_cast<std::size_t>(in.gcount());
        if (length > 0 && cupsWriteRequestData(server.http(), buffer.data(), length) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(server.http(), printer.c_str());
            refuse(server.error_text("Die PDF kam nicht beim Druckdienst an"));
        }
    }
    if (in.bad()) {
        cupsFinishDocument(server.http(), printer.c_str());
        refuse("Die Datei " + job.file.string() + " konnte nicht ganz gelesen werden.");
    }
    if (cupsFinishDocument(server.http(), printer.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE || server.timed_out()) {
        refuse(server.error_text("Der Druckauftrag wurde abgelehnt"));
    }
    // The server may answer for the document and still hold the job without it; a job that has the
    // whole document leaves the held state before the answer comes.
    const std::optional<ipp_jstate_t> state = current_state(server, printer, id);
    if (!state) {
        refuse(server.error_text("Der Stand des Druckauftrags ist unbekannt"));
    }
    if (*state == IPP_JSTATE_HELD) {
        refuse("Die PDF kam nicht beim Druckdienst an: Der Druckauftrag " + std::to_string(id) +
               " wird zurückgehalten.");
    }
    return id;
}

JobOutcome job_outcome(const std::string& printer, int id)
{
    const ServerConnection server;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(server.http(), &jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ALL);
    if (count < 0 || server.timed_out()) {
        throw PrintError(server.error_text("Der Stand des Druckauftrags ist unbekannt"));
    }
    std::optional<JobOutcome> outcome;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id != id) {
            continue;
        }
        switch (jobs[i].state) {
        case IPP_JSTATE_PENDING:  // also behind a stopped printer: it goes on when that is started again
        case IPP_JSTATE_HELD:
            outcome = JobOutcome::WAITING;
            break;
        case IPP_JSTATE_STOPPED:  // the job itself, by a filter or backend that failed
            outcome = JobOutcome::STOPPED;
            break;
        case IPP_JSTATE_PROCESSING:
            outcome = JobOutcome::PRINTING;
            break;
        case IPP_JSTATE_COMPLETED:
            outcome = JobOutcome::DONE;
            break;
        case IPP_JSTATE_CANCELED:
            outcome = JobOutcome::CANCELLED;
            break;
        case IPP_JSTATE_ABORTED:
            outcome = JobOutcome::FAILED;
            break;
        }
    }
    cupsFreeJobs(count, jobs);
    if (!outcome) {
        throw PrintError("Den Druckauftrag " + std::to_string(id) + " kennt der Druckdienst nicht.");
    }
    return *outcome;
}

std::string outcome_problem(JobOutcome outcome, int id)
{
    switch (outcome) {
    case JobOutcome::CANCELLED:
        return "Der Druckauftrag " + std::to_string(id) + " wurde abgebrochen.";
    case JobOutcome::FAILED:
        return "Der Druckauftrag " + std::to_string(id) + " ist fehlgeschlagen.";
    case JobOutcome::STOPPED:
        return "Der Druckauftrag " + std::to_string(id) + " wurde wegen eines Fehlers angehalten.";
    default:
        return {};
    }
}

}  // namespace bindorel::print
