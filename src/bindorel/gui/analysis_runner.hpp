#pragma once

#include "bindorel/pdf.hpp"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace bindorel::gui {

// What the live check asks for: one analysis of an input with the chosen settings. The number tells
// requests apart; only the newest one's answer counts.
struct AnalysisRequest {
    quint64 number = 0;
    pdf::Path input;
    pdf::OutputMode mode = pdf::OutputMode::SHEETS;
    std::optional<int> sheets_per_signature;
    pdf::BookletOptions options;
};

// The text of the check card for an analysis: the live check of its plan, or "Analyse nicht möglich: "
// and the message of whatever it threw. Runs the analysis; never throws.
QString _analysis_text(const std::function<pdf::BookletResult()>& analyze);

// Runs the live check's analyses beside the GUI thread, one at a time: a request made while one runs
// waits, and a newer request replaces a waiting one. Each answer arrives as answered() on the thread
// that owns the runner. Destroying the runner does not wait for a running analysis: it finishes on its
// own, and its answer goes nowhere.
class AnalysisRunner : public QObject {
    Q_OBJECT
public:
    using Analyze = std::function<pdf::BookletResult(const AnalysisRequest&)>;

    explicit AnalysisRunner(QObject* parent = nullptr);
    ~AnalysisRunner() override;

    void request(AnalysisRequest request);
    // Forgets a waiting request; a running one still answers.
    void drop_waiting();
    bool running() const { return running_; }

    // The analysis that runs; pdf::analyze_pdf unless a test gives another. Set it while nothing runs.
    Analyze analyze;

signals:
    void answered(quint64 number, const QString& text);

private:
    struct Link;
    void start(AnalysisRequest request);
    void on_answer(quint64 number, const QString& text);

    std::shared_ptr<Link> link_;
    bool running_ = false;
    std::optional<AnalysisRequest> waiting_;
};

}  // namespace bindorel::gui
