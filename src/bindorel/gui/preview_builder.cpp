/*
 * Runs pdf::create_preview_pdf on the global thread pool and brings the outcome back to the
 * builder's own thread. build() starts a job or leaves it in waiting_; the pool task collects the
 * facts or an error text and posts them to on_answer(), which starts the waiting job and emits the
 * signal. running_ and waiting_ have no lock, so build() must be called on the builder's thread.
 */
#include "bindorel/gui/preview_builder.hpp"

#include "bindorel/gui/path_text.hpp"

#include <QMetaObject>
#include <QThreadPool>

#include <exception>
#include <mutex>

namespace bindorel::gui {

// Whether the builder still takes answers; an answer is posted while the mutex is held.
struct PreviewBuilder::Link {
    std::mutex mutex;
    PreviewBuilder* builder = nullptr;
};

PreviewBuilder::PreviewBuilder(QObject* parent) : QObject(parent), link_(std::make_shared<Link>())
{
    link_->builder = this;
}

PreviewBuilder::~PreviewBuilder()
{
    // Blocks only while a task is posting its answer. Later tasks find null, and a call already
    // queued is dropped by Qt together with the builder.
    const std::lock_guard<std::mutex> lock(link_->mutex);
    link_->builder = nullptr;
}

void PreviewBuilder::build(PreviewJob job)
{
    if (running_) {
        waiting_ = std::move(job);
        return;
    }
    start(std::move(job));
}

void PreviewBuilder::start(PreviewJob job)
{
    running_ = true;
    // The task shares ownership of link, so the mutex outlives the builder if need be.
    QThreadPool::globalInstance()->start([link = link_, job = std::move(job)] {
        std::optional<PreviewFacts> facts;
        QString message;
        try {
            const pdf::BookletResult plan = pdf::create_preview_pdf(job.request, job.pages, path_from_text(job.path));
            facts.emplace();
            facts->output_pages = plan.output_pages();
            facts->input_pages = plan.input_pages();
            for (const pdf::SignatureInfo& signature : plan.signatures()) {
                facts->signature_sheets.push_back(signature.sheets());
                facts->signature_first_pages.push_back(signature.first_page());
                facts->signature_input_pages.push_back(signature.input_pages());
            }
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        } catch (...) {
            message = QStringLiteral("unbekannter Fehler");
        }
        // Held until the call is posted; otherwise the builder could be destroyed between the null
        // test and invokeMethod.
        const std::lock_guard<std::mutex> lock(link->mutex);
        if (link->builder == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            link->builder,
            [builder = link->builder, number = job.number, path = job.path, facts, message] {
                builder->on_answer(number, path, facts, message);
            },
            Qt::QueuedConnection);
    });
}

void PreviewBuilder::on_answer(quint64 number, const QString& path, const std::optional<PreviewFacts>& facts,
                               const QString& message)
{
    // The next job starts before the signal goes out, so a slot that calls build() finds running_
    // up to date.
    running_ = false;
    if (waiting_) {
        PreviewJob next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    if (facts) {
        emit built(number, path, *facts);
    } else {
        emit refused(number, message);
    }
}

}  // namespace bindorel::gui
