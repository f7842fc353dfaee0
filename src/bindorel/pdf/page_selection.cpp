#include "bindorel/pdf/page_selection.hpp"

#include "bindorel/pdf/internal/failures.hpp"
#include "bindorel/pdf/internal/input_file.hpp"
#include "bindorel/pdf/internal/quiet_qpdf.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <memory>

namespace bindorel::pdf {
namespace {

void add_pages(QPDFPageDocumentHelper& made_pages, const std::vector<QPDFPageObjectHelper>& pages,
               const std::vector<int>& numbers)
{
    for (const int number : numbers) {
        // A page of another document is copied into this one by addPage.
        made_pages.addPage(pages.at(static_cast<std::size_t>(std::abs(number) - 1)), false);
        if (number < 0) {
            made_pages.getAllPages().back().rotatePage(180, true);
        }
    }
}

void stage_selection(QPDF& source, const std::vector<QPDFPageObjectHelper>& pages, const PageSelection& selection,
                     StagedFiles& staged)
{
    QPDF made;
    _silence(made);
    made.emptyPDF();
    QPDFPageDocumentHelper made_pages(made);
    add_pages(made_pages, pages, selection.pages);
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
        pdf.processInputSource(_input_file(utf8_text(source)));
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        for (const PageSelection& selection : select(static_cast<int>(pages.size()))) {
            stage_selection(pdf, pages, selection, staged);
        }
    } catch (...) {
        _rethrow_worded(source);
    }
}

void stage_joined_pages(const std::vector<SourcePages>& parts, const Path& target, StagedFiles& staged)
{
    QPDF made;
    _silence(made);
    made.emptyPDF();
    QPDFPageDocumentHelper made_pages(made);
    // The copied pages read their streams from their sources when the joined PDF is written.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const SourcePages& part : parts) {
        try {
            sources.push_back(std::make_unique<QPDF>());
            QPDF& pdf = *sources.back();
            _silence(pdf);
            pdf.processInputSource(_input_file(utf8_text(part.source)));
            add_pages(made_pages, QPDFPageDocumentHelper(pdf).getAllPages(), part.pages);
        } catch (...) {
            _rethrow_worded(part.source);
        }
    }
    try {
        _write_document(made, target, staged, [&sources](QPDFWriter& writer) {
            for (const auto& pdf : sources) {
                writer.setMinimumPDFVersion(pdf->getPDFVersion(), pdf->getExtensionLevel());
            }
        });
    } catch (...) {
        _rethrow_worded(parts.empty() ? Path() : parts.front().source);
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
