#include "bindorel/gui/worker.hpp"

namespace bindorel::gui {

QString _result_summary(const pdf::BookletResult&) { return {}; }

Worker::Worker(pdf::Path input, pdf::Path output, pdf::OutputMode output_mode, std::optional<int> sheets)
    : input_pdf(std::move(input)), output_pdf(std::move(output)), mode(output_mode), sheets_per_signature(sheets)
{
}

void Worker::run() {}

}  // namespace bindorel::gui
