/*
 * Asks the print server for its queues and turns them into a sorted list of Printer values.
 * list_printers opens one connection, fetches the destinations, queries those that are not
 * instances for their two-sided printing, and returns at least one printer or throws. find_printer
 * fetches that list anew and picks from it, so its default, the front entry, rests on the sort
 * order.
 */
#include "bindorel/print/printers.hpp"

#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_server.hpp"

#include <algorithm>

namespace bindorel::print {
namespace {

bool declares_short_edge_duplex(const ServerConnection& server, cups_dest_t* dest)
{
    cups_dinfo_t* info = cupsCopyDestInfo(server.http(), dest);
    // A printer that gives no information counts as one without short-edge duplex; the caller
    // checks for a time-out afterwards.
    if (info == nullptr) {
        return false;
    }
    const bool supported =
        cupsCheckDestSupported(server.http(), dest, info, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE) != 0;
    cupsFreeDestInfo(info);
    return supported;
}

}  // namespace

std::vector<Printer> list_printers()
{
    const ServerConnection server;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(server.http(), &dests);
    // Read at once, since later CUPS calls replace the last error; a count of 0 alone does not
    // tell a failure from an empty server.
    const ipp_status_t status = cupsLastError();
    if (count == 0) {
        cupsFreeDests(count, dests);
        // A server without queues answers "not found"; that is no failure but no printer.
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND) {
            throw PrintError(server.error_text(""));
        }
        throw PrintError(NO_PRINTER);
    }

    std::vector<Printer> printers;
    for (int i = 0; i < count; ++i) {
        cups_dest_t* dest = &dests[i];
        if (dest->instance != nullptr) {
            continue;
        }
        printers.push_back(Printer{.name = dest->name,
                                   .is_default = dest->is_default != 0,
                                   .short_edge_duplex = declares_short_edge_duplex(server, dest)});
    }
    cupsFreeDests(count, dests);
    // A time-out in the loop can leave short_edge_duplex false for want of an answer, so the whole
    // list is dropped.
    if (server.timed_out()) {
        throw PrintError(server.error_text(""));
    }
    if (printers.empty()) {
        throw PrintError(NO_PRINTER);
    }
    std::stable_sort(printers.begin(), printers.end(), [](const Printer& a, const Printer& b) {
        if (a.is_default != b.is_default) {
            return a.is_default;
        }
        return a.name < b.name;
    });
    return printers;
}

Printer find_printer(const std::optional<std::string>& name)
{
    const std::vector<Printer> printers = list_printers();
    if (!name) {
        return printers.front();
    }
    const auto found = std::find_if(printers.begin(), printers.end(),
                                    [&](const Printer& printer) { return printer.name == *name; });
    if (found == printers.end()) {
        throw PrintError("Den Drucker „" + *name + "“ gibt es nicht.");
    }
    return *found;
}

}  // namespace bindorel::print
