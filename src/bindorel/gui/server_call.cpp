#include "bindorel/gui/server_call.hpp"

#include <QMetaObject>

#include <exception>

namespace bindorel::gui {

ServerCall::ServerCall() : link_(std::make_shared<Link>()) {}

ServerCall::~ServerCall()
{
    {
        // A cancelled dialog or a closing window must not freeze until the server answers.
        const std::lock_guard lock(link_->mutex);
        link_->context = nullptr;
    }
    if (thread_.joinable()) {
        thread_.detach();
    }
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
    {
        const std::lock_guard lock(link_->mutex);
        link_->context = context;
    }
    thread_ = std::thread([this, link = link_, work = std::move(work), done = std::move(done)] {
        std::optional<std::string> error;
        try {
            work();
        } catch (const std::exception& failure) {
            error = failure.what();
        } catch (...) {
            error = "Unbekannter Fehler.";
        }
        // Under the lock the owner, and with it this call and its context, still exists; queued, done
        // runs on the context's thread, and not at all once the context is destroyed.
        const std::lock_guard lock(link->mutex);
        if (link->context == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            link->context,
            [this, done, error] {
                busy_ = false;
                done(error);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace bindorel::gui
