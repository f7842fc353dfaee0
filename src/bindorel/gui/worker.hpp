#pragma once

#include "bindorel/pdf.hpp"

#include <QString>
#include <QThread>

#include <optional>

namespace bindorel::gui {

// The summary line of a finished run, e.g. "10 Eingabeseite(n), 3 Blatt/Blätter, 6 A4-Seite(n)."
QString _result_summary(const pdf::BookletResult& result);

// Runs one booklet job on its own thread. Its fields are copied in before start() and only read
// afterwards; it touches no widget, document or setting. Every error of the job ends as failed().
class Worker : public QThread {
    Q_OBJECT
public:
    explicit Worker(const pdf::JobRequest& request);
    Worker(pdf::Path input_pdf, pdf::Path output_pdf, pdf::OutputMode mode,
           std::optional<int> sheets_per_signature = std::nullopt, pdf::BookletOptions options = {});

    // The request the job carries out, field by field.
    const pdf::Path input_pdf;
    const pdf::Path output_pdf;
    const pdf::OutputMode mode;
    const std::optional<int> sheets_per_signature;
    const pdf::BookletOptions options;
    pdf::JobRequest request() const;
    // The job's result, set by run() before finished_ok() and read only after that signal.
    std::optional<pdf::BookletResult> finished_result;

signals:
    void finished_ok(const QString& output_path, const QString& preview_path, const QString& summary);
    void failed(const QString& message);
    void progress(int value);
    void log(const QString& message);

protected:
    void run() override;
};

}  // namespace bindorel::gui
