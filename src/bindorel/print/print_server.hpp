#pragma once

// The connection to the print server and the German words for its errors. Internal to printing.

#include <cups/cups.h>

#include <string>
#include <string_view>

namespace bindorel::print {

// One connection to the print server libcups is set up for (CUPS_SERVER, client.conf or the local
// socket). Every wait on it, the connection itself included, ends after SERVER_TIME_LIMIT.
class ServerConnection {
public:
    // Throws PrintError when the server cannot be reached.
    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    http_t* http() const { return http_; }
    bool timed_out() const { return timed_out_; }

    // The German sentence for the last failure of libcups on this thread, e.g. for what = "Der
    // Druckauftrag wurde abgelehnt": "Der Druckauftrag wurde abgelehnt: Der Drucker nimmt zurzeit keine
    // Aufträge an."
    std::string error_text(std::string_view what) const;

private:
    static int on_timeout(http_t* http, void* self);
    http_t* http_ = nullptr;
    bool timed_out_ = false;
};

}  // namespace bindorel::print
