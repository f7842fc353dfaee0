#include "bindorel/gui/server_call.hpp"

#include <QMetaObject>

#include <exception>

namespace bindorel::gui {

ServerCall::~ServerCall()
{
    wait();
}

void ServerCall::wait()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ServerCall::run(QObject* context, std::function<void()> work, Done done)
{
    wait();
    busy_ = true;
    thread_ = std::thread([this, context, work = std::move(work), done = std::move(done)] {
        std::optional<std::string> error;
        try {
            work();
        } catch (const std::exception& failure) {
            error = failure.what();
        } catch (...) {
            error = "Unbekannter Fehler.";
        }
        // The context owns this call and waits for the thread before it goes, so it still exists
        // here; queued, done runs on its thread, and not at all once it is destroyed.
        QMetaObject::invokeMethod(
            context,
            [this, done, error] {
                busy_ = false;
                done(error);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace bindorel::gui
