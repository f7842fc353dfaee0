#include "bindorel/gui/analysis_runner.hpp"

#include <QMetaObject>
#include <QThreadPool>

#include <exception>
#include <mutex>

namespace bindorel::gui {

// Between the runner and the analyses it started: whether the runner still takes answers. An answer is
// posted while the mutex is held, so the runner cannot go away halfway through a post; posted answers
// that the runner has not handled when it goes are dropped with it.
struct AnalysisRunner::Link {
    std::mutex mutex;
    AnalysisRunner* runner = nullptr;
};

QString _analysis_text(const std::function<pdf::BookletResult()>& analyze)
{
    // Whatever the analysis throws ends up in the card: the live check must never take the window down.
    try {
        return QString::fromStdString(pdf::live_check_text(analyze()));
    } catch (const std::exception& error) {
        return QStringLiteral("Analyse nicht möglich: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Analyse nicht möglich: unbekannter Fehler.");
    }
}

AnalysisRunner::AnalysisRunner(QObject* parent)
    : QObject(parent),
      analyze([](const AnalysisRequest& request) {
          return pdf::analyze_pdf(request.input, request.mode, request.sheets_per_signature, request.options);
      }),
      link_(std::make_shared<Link>())
{
    link_->runner = this;
}

AnalysisRunner::~AnalysisRunner()
{
    const std::lock_guard<std::mutex> lock(link_->mutex);
    link_->runner = nullptr;
}

void AnalysisRunner::request(AnalysisRequest request)
{
    if (running_) {
        waiting_ = std::move(request);
        return;
    }
    start(std::move(request));
}

void AnalysisRunner::drop_waiting()
{
    waiting_.reset();
}

void AnalysisRunner::start(AnalysisRequest request)
{
    running_ = true;
    // Everything the analysis needs is copied in; it shares nothing with the window but the link.
    QThreadPool::globalInstance()->start([link = link_, analyze = analyze, request = std::move(request)] {
        const QString text = _analysis_text([&] { return analyze(request); });
        const std::lock_guard<std::mutex> lock(link->mutex);
        if (link->runner != nullptr) {
            QMetaObject::invokeMethod(
                link->runner, [runner = link->runner, number = request.number, text] { runner->on_answer(number, text); },
                Qt::QueuedConnection);
        }
    });
}

void AnalysisRunner::on_answer(quint64 number, const QString& text)
{
    running_ = false;
    if (waiting_) {
        AnalysisRequest next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    emit answered(number, text);
}

}  // namespace bindorel::gui
