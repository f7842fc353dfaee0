#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bindorel::print {

// A print queue of the print server.
struct Printer {
    std::string name;
    bool is_default = false;
    // Whether the printer declares two-sided printing over the short edge (sides-supported holds
    // "two-sided-short-edge"; from a PPD's Duplex option DuplexTumble).
    bool short_edge_duplex = false;

    bool operator==(const Printer&) const = default;
};

// The printers of the print server, the default one first, the others by name. Instances of a queue
// are left out. Throws PrintError: NO_PRINTER when there is none, the server's failure in German words
// when it cannot be asked.
std::vector<Printer> list_printers();

// The printer called name, or the default printer when name is absent (the first listed when the
// server names no default). Throws PrintError when there is no such printer.
Printer find_printer(const std::optional<std::string>& name);

}  // namespace bindorel::print
