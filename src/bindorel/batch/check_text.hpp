#pragma once

#include "bindorel/pdf/records.hpp"

#include <string>

namespace bindorel::batch {

// The window's live check of a plan, word for word, e.g.
// "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A4-Seiten · 2 leere Seite(n)". With sheets per signature
// the signature form is used, also for a plan of a single signature.
std::string check_text(const pdf::BookletResult& result);

}  // namespace bindorel::batch
