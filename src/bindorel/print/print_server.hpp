#pragma once

// The connection to the print server and the German words for its errors. Internal to printing.

#include <cups/cups.h>

#include <chrono>
#include <string>
#include <string_view>

namespace bindorel::print {

// One connection to the print server libcups is set up for (CUPS_SERVER, client.conf or the local
// socket). All the waits on it together, the connection itself included, end SERVER_TIME_LIMIT after it
// was opened: a call made through it takes no longer than that, however often libcups retries.
class ServerConnection {
public:
    // Throws PrintError when the server cannot be reached.
    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    http_t* http() const { return http_; }
    bool timed_out() const { return timed_out_; }
    // Whether the call's time is not yet up.
    bool time_left() const;

    // The German sentence for the last failure of libcups on this thread, e.g. for what = "Der
    // Druckauftrag wurde abgelehnt": "Der Druckauftrag wurde abgelehnt: Der Drucker nimmt zurzeit keine
    // Aufträge an."
    std::string error_text(std::string_view what) const;

private:
    static int on_timeout(http_t* http, void* self);
    std::chrono::steady_clock::time_point deadline_;
    http_t* http_ = nullptr;
    bool timed_out_ = false;
};

}  // namespace bindorel::print
