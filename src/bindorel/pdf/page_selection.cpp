#include "bindorel/pdf/page_selection.hpp"

#include "bindorel/pdf/internal/failures.hpp"
#include "bindorel/pdf/internal/quiet_qpdf.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>

namespace bindorel::pdf {
namespace {

void stage_selection(QPDF& source, const std::vector<QPDFPageObjectHelper>& pages, const PageSelection& selection,
                     StagedFiles& staged)
{
    QPDF made;
    _silence(made);
    made.emptyPDF();
    QPDFPageDocumentHelper made_pages(made);
    for (const int number : selection.pages) {
        // A page of another document is copied into this one by addPage.
        made_pages.addPage(pages.at(static_cast<std::size_t>(std::abs(number) - 1)), false);
        if (number < 0) {
            made_pages.getAllPages().back().rotatePage(180, true);
        }
    }
    _write_document(made, selection.target, staged, [&source](QPDFWriter& writer) {
        writer.setMinimumPDFVersion(source.getPDFVersion(), source.getExtensionLevel());
    });
}

}  // namespace

void stage_page_selections(const Path& source, const std::function<std::vector<PageSelection>(int pages)>& select,
                           StagedFiles& staged)
{
    try {
        QPDF pdf;
        // A damaged input's streams come along as they are stored; its warnings are the library's, not
        // the user's.
        _silence(pdf);
        pdf.processFile(utf8_text(source).c_str());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (const PageSelection& selection : select(static_cast<int>(pages.size()))) {
            stage_selection(pdf, pages, selection, staged);
        }
    } catch (...) {
        _rethrow_worded(source);
    }
}

void commit_staged(StagedFiles& staged)
{
    try {
        staged.commit();
    } catch (...) {
        // Only the file system fails here; the empty input path tells no PDF from another.
        _rethrow_worded(Path());
    }
}

}  // namespace bindorel::pdf
