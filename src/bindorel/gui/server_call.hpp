#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace bindorel::gui {

// Calls to the print server, one at a time, each on a thread of its own so that the window never waits
// on the server; libcups bounds every wait of a call (print::SERVER_TIME_LIMIT).
class ServerCall {
public:
    ServerCall() = default;
    // Waits for a call still running: a submission is finished or refused, never cut off halfway.
    ~ServerCall();
    ServerCall(const ServerCall&) = delete;
    ServerCall& operator=(const ServerCall&) = delete;

    // The error of a call: the German message of what it threw; absent when it succeeded.
    using Done = std::function<void(const std::optional<std::string>& error)>;

    // Runs work off the GUI thread, then done on the thread of context. context must own this call (or
    // outlive it). A call still running is waited for first.
    void run(QObject* context, std::function<void()> work, Done done);

    bool busy() const { return busy_; }
    void wait();

private:
    std::thread thread_;
    std::atomic<bool> busy_ = false;
};

}  // namespace bindorel::gui
