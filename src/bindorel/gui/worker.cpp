#include "bindorel/gui/worker.hpp"

#include "bindorel/gui/path_text.hpp"

#include <exception>

namespace bindorel::gui {

QString _result_summary(const pdf::BookletResult& result)
{
    return QString::fromStdString(pdf::result_summary_text(result));
}

Worker::Worker(const pdf::JobRequest& request)
    : input_pdf(request.input)
    , output_pdf(request.output)
    , mode(request.mode)
    , sheets_per_signature(request.sheets_per_signature)
    , options(request.options)
{
}

Worker::Worker(pdf::Path input, pdf::Path output, pdf::OutputMode output_mode, std::optional<int> sheets,
               pdf::BookletOptions booklet_options)
    : Worker(pdf::JobRequest{.input = std::move(input),
                             .output = std::move(output),
                             .mode = output_mode,
                             .sheets_per_signature = sheets,
                             .options = booklet_options})
{
}

pdf::JobRequest Worker::request() const
{
    return pdf::JobRequest{.input = input_pdf,
                           .output = output_pdf,
                           .mode = mode,
                           .sheets_per_signature = sheets_per_signature,
                           .options = options};
}

void Worker::run()
{
    // No exception may leave the thread: that would end the whole program. Every error of the job,
    // its own refusals and those of QPDF and the file system alike, becomes failed() with its text.
    try {
        const pdf::BookletResult result = pdf::create_booklet_pdf(
            request(), [this](int value) { emit progress(value); },
            [this](const std::string& line) { emit log(QString::fromStdString(line)); });
        const QString summary = _result_summary(result);
        if (result.output_paths().empty()) {
            throw pdf::InvalidValueError("Es wurde keine PDF geschrieben.");
        }
        const QString preview = native_text(text_from_path(result.output_paths().front()));
        finished_result = result;
        emit finished_ok(native_text(text_from_path(output_pdf)), preview, summary);
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
    } catch (...) {
        // Nothing the job raises lacks a message; an unknown error still must not pass as success.
        emit failed(QString());
    }
}

}  // namespace bindorel::gui
