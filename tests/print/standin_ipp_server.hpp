#pragma once

// A print server that misbehaves on purpose, on a free port of 127.0.0.1: it takes connections and
// then stalls, or answers but never takes a job's document. While it lives, CUPS_SERVER names it for
// this process and the programs it starts.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bindorel::testing {

enum class Misbehaviour {
    SILENT,                // takes each connection, reads what comes and never answers
    HOLDS_JOBS,            // answers every request, but a job stays held with no document, as if it never came
    STALLS_ON_DOCUMENT,    // answers, accepts a job, then never reads nor answers its document
};

// The one queue it offers, declaring two-sided printing, and the id of every job it accepts.
inline const std::string STANDIN_PRINTER = "Bindorel-Stau";
inline constexpr int STANDIN_JOB_ID = 39;

// A medium the queue declares in its media-col-database: the size in hundredths of a millimetre, and the
// margins it cannot print on.
struct DeclaredMedium {
    int width;
    int length;
    int bottom;
    int left;
    int right;
    int top;
};

class StandinIppServer {
public:
    // media: what the queue declares in media-col-database (and so in media-supported and the
    // media-*-margin-supported attributes); none by default.
    explicit StandinIppServer(Misbehaviour misbehaviour, std::vector<DeclaredMedium> media = {});
    // Closes every connection and waits for its threads; restores CUPS_SERVER.
    ~StandinIppServer();
    StandinIppServer(const StandinIppServer&) = delete;
    StandinIppServer& operator=(const StandinIppServer&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Whether a job's document was asked to be sent (the request came, whatever happened to it).
    bool document_offered() const { return document_offered_; }
    // The connections a client holds open right now.
    int open_connections() const { return open_connections_; }
    // Waits until a client has connected.
    void wait_for_connection();

private:
    void accept_loop();
    void serve(int connection);

    Misbehaviour misbehaviour_;
    std::vector<DeclaredMedium> media_;
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> document_offered_ = false;
    std::atomic<int> open_connections_ = 0;
    std::condition_variable connected_;
    std::optional<std::string> saved_server_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace bindorel::testing
