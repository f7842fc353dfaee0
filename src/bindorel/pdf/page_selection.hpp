#pragma once

// PDFs made of pages of a written PDF, in another order: the halves a printer without two-sided printing
// takes one after the other. Written as the job writes its outputs: the PDF library silent, stored streams
// kept as they are, failures worded in German.

#include "bindorel/pdf/records.hpp"
#include "bindorel/pdf/safe_file.hpp"

#include <functional>
#include <vector>

namespace bindorel::pdf {

// One PDF to make: the pages of the source in this order, 1-based; a negative number stands for that
// page turned by 180°.
struct PageSelection {
    Path target;
    std::vector<int> pages;
};

// Writes the selections that select gives for source's number of pages into staged, each to take its
// target when staged is committed.
void stage_page_selections(const Path& source, const std::function<std::vector<PageSelection>(int pages)>& select,
                           StagedFiles& staged);

// Pages of one source for a PDF joined from several, numbered as in PageSelection.
struct SourcePages {
    Path source;
    std::vector<int> pages;
};

// Writes the pages of every part, one part after another, as one PDF for target into staged: the sheets
// of several signatures to be printed in one go.
void stage_joined_pages(const std::vector<SourcePages>& parts, const Path& target, StagedFiles& staged);

// Puts what staged holds in place (StagedFiles::commit), a failure worded in German.
void commit_staged(StagedFiles& staged);

}  // namespace bindorel::pdf
