#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace bindorel::gui {

// Calls to the print server, one at a time, each on a thread of its own so that the window never waits
// on the server; every call ends within print::SERVER_TIME_LIMIT.
class ServerCall {
public:
    ServerCall();
    // Never waits: a call still running goes on to its end on its own, and its done is dropped.
    ~ServerCall();
    ServerCall(const ServerCall&) = delete;
    ServerCall& operator=(const ServerCall&) = delete;

    // The error of a call: the German message of what it threw; absent when it succeeded.
    using Done = std::function<void(const std::optional<std::string>& error)>;

    // Runs work off the GUI thread, then done on the thread of context. context must own this call (or
    // outlive it). work must hold only what it owns (copies, shared pointers): it may outlive both. A
    // call still running is waited for first.
    void run(QObject* context, std::function<void()> work, Done done);

    bool busy() const { return busy_; }
    void wait();

private:
    // What the thread shares with its owner: the context it reports to, cleared when the owner goes.
    struct Link {
        std::mutex mutex;
        QObject* context = nullptr;
    };
    std::shared_ptr<Link> link_;
    std::thread thread_;
    std::atomic<bool> busy_ = false;
};

}  // namespace bindorel::gui
