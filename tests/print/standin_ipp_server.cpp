/*
 * Plays a CUPS server on the loopback address, so that code using libcups can be tested without a
 * real printer. The constructor opens a listener and points libcups at it; an acceptor thread then
 * gives each connection a thread of its own, which reads HTTP requests, decodes the IPP message in
 * them and answers with one fixed printer or one fixed held job. A chosen misbehaviour makes it
 * fall silent or stall instead. All threads wait on their socket and on a shared stop pipe,
 * through which the destructor ends them before it joins them and restores the former server
 * setting.
 */
#include "print/standin_ipp_server.hpp"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace bindorel::testing {
namespace {

// Reads from fd until count bytes came or the server stops; false when it stopped or the peer left.
bool read_some(int fd, int stop_fd, char* buffer, std::size_t count, std::size_t& got)
{
    // The stop pipe is polled but its byte is never read, so a single byte stays visible and wakes
    // every waiting thread.
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0) {
        return false;
    }
    const ssize_t n = ::recv(fd, buffer, count, 0);
    if (n <= 0) {
        return false;
    }
    got = static_cast<std::size_t>(n);
    return true;
}

// One connection's bytes, read as far as the server needs them.
class Reader {
public:
    // Borrows both descriptors; the connection is closed by the thread that serves it, after this
    // reader is gone.
    Reader(int fd, int stop_fd) : fd_(fd), stop_fd_(stop_fd) {}

    // Appends whatever has arrived, up to 4096 bytes. That may reach beyond the line or body
    // wanted, and the surplus stays in the buffer for the next call or the next request.
    bool fill()
    {
        char buffer[4096];
        std::size_t got = 0;
        if (!read_some(fd_, stop_fd_, buffer, sizeof buffer, got)) {
            return false;
        }
        data_.append(buffer, got);
        return true;
    }
    bool line(std::string& out)
    {
        std::size_t end;
        // Searches the whole buffer again after each read, so a line end split between two reads
        // is still found.
        while ((end = data_.find("\r\n")) == std::string::npos) {
            if (!fill()) {
                return false;
            }
        }
        out = data_.substr(0, end);
        data_.erase(0, end + 2);
        return true;
    }
    // Takes exactly count bytes. A count of 0 succeeds at once with an empty string and does not
    // touch the socket, as for a request without a body.
    bool bytes(std::size_t count, std::string& out)
    {
        while (data_.size() < count) {
            if (!fill()) {
                return false;
            }
        }
        out = data_.substr(0, count);
        data_.erase(0, count);
        return true;
    }
    // Waits until the peer goes or the server stops, reading nothing more.
    void stall() const
    {
        // Asks for the peer's hang-up and not for readable data, since request bytes left unread
        // in the socket would otherwise end the wait immediately.
        pollfd fds[2] = {{fd_, POLLRDHUP, 0}, {stop_fd_, POLLIN, 0}};
        ::poll(fds, 2, -1);
    }

private:
    int fd_;
    int stop_fd_;
    std::string data_;
};

struct HttpRequest {
    std::string method;
    std::string body;  // the IPP message, and a document after it
    bool expects_continue = false;
    bool chunked = false;
    // Stays 0 when the header is missing, so the body then counts as empty.
    std::size_t length = 0;
};

bool read_head(Reader& reader, HttpRequest& request)
{
    std::string line;
    if (!reader.line(line)) {
        return false;
    }
    request.method = line.substr(0, line.find(' '));
    while (reader.line(line)) {
        if (line.empty()) {
            return true;
        }
        // Header names are case-insensitive in HTTP, so the comparison runs on a lower-case copy.
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.starts_with("content-length:")) {
            // The 15 skips "content-length:", and strtoul passes over the blank after it:
            // "content-length: 120" gives 120.
            request.length = std::strtoul(lower.c_str() + 15, nullptr, 10);
        } else if (lower.starts_with("transfer-encoding:") && lower.find("chunked") != std::string::npos) {
            request.chunked = true;
        } else if (lower.starts_with("expect:")) {
            request.expects_continue = true;
        }
    }
    return false;
}

bool read_body(Reader& reader, HttpRequest& request)
{
    if (!request.chunked) {
        return reader.bytes(request.length, request.body);
    }
    std::string line;
    while (reader.line(line)) {
        // Chunk sizes are hexadecimal: "1a" announces 26 bytes. Parsing stops at the first other
        // character, so an extension after a semicolon does no harm.
        const std::size_t size = std::strtoul(line.c_str(), nullptr, 16);
        std::string chunk;
        // The two extra bytes are the line end that closes a chunk. For the last chunk, of size 0,
        // they are the empty line after it, so the next request starts at its own first line.
        if (!reader.bytes(size + 2, chunk)) {
            return false;
        }
        if (size == 0) {
            return true;
        }
        request.body += chunk.substr(0, size);
    }
    return false;
}

// send may accept only part of the bytes, so it is repeated from where it stopped. MSG_NOSIGNAL
// turns a vanished peer into an error return; without it SIGPIPE could end the whole test process.
bool send_all(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The context handed to the libcups callbacks below. Reading advances the position; writing only
// appends and leaves it alone.
struct Memory {
    std::string bytes;
    std::size_t at = 0;
};

// Hands out at most what is left, and 0 once everything is read, which libcups takes as the end of
// the data.
ssize_t read_memory(void* context, ipp_uchar_t* buffer, size_t count)
{
    auto* memory = static_cast<Memory*>(context);
    const std::size_t n = std::min(count, memory->bytes.size() - memory->at);
    std::memcpy(buffer, memory->bytes.data() + memory->at, n);
    memory->at += n;
    return static_cast<ssize_t>(n);
}

ssize_t write_memory(void* context, ipp_uchar_t* buffer, size_t count)
{
    static_cast<Memory*>(context)->bytes.append(reinterpret_cast<const char*>(buffer), count);
    return static_cast<ssize_t>(count);
}

// The media as an IPP printer declares them, each size with its margins.
void add_media(ipp_t* response, const std::vector<DeclaredMedium>& media)
{
    if (media.empty()) {
        return;
    }
    ipp_attribute_t* database = nullptr;
    std::vector<std::string> names;
    // Indexed bottom, left, right, top. The names further down follow the same order and must
    // change together with it.
    std::vector<int> margins[4];
    for (const DeclaredMedium& medium : media) {
        ipp_t* size = ippNew();
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", medium.width);
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", medium.length);
        ipp_t* collection = ippNew();
        ippAddCollection(collection, IPP_TAG_ZERO, "media-size", size);
        ippDelete(size);
        ippAddInteger(collection, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-bottom-margin", medium.bottom);
        ippAddInteger(collection, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-left-margin", medium.left);
        ippAddInteger(collection, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-right-margin", medium.right);
        ippAddInteger(collection, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-top-margin", medium.top);
        // The first medium creates the attribute, and each later one is appended at the index
        // equal to the current count. The pointer is passed by address because libcups may move
        // the attribute while it grows.
        if (database == nullptr) {
            database = ippAddCollection(response, IPP_TAG_PRINTER, "media-col-database", collection);
        } else {
            ippSetCollection(response, &database, ippGetCount(database), collection);
        }
        // Releases only this function's hold on the collection; the response keeps its own
        // reference, as with the size above.
        ippDelete(collection);
        // A size for which libcups has no name is left out of media-supported but stays in the
        // database with its margins.
        if (const pwg_media_t* pwg = pwgMediaForSize(medium.width, medium.length)) {
            names.emplace_back(pwg->pwg);
        }
        margins[0].push_back(medium.bottom);
        margins[1].push_back(medium.left);
        margins[2].push_back(medium.right);
        margins[3].push_back(medium.top);
    }
    // The pointers are collected only after the list of names is complete, because a growing
    // vector moves its strings and would leave earlier pointers dangling.
    std::vector<const char*> texts;
    for (const std::string& name : names) {
        texts.push_back(name.c_str());
    }
    if (!texts.empty()) {
        ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", static_cast<int>(texts.size()),
                      nullptr, texts.data());
    }
    const char* margin_names[] = {"media-bottom-margin-supported", "media-left-margin-supported",
                                  "media-right-margin-supported", "media-top-margin-supported"};
    // One value per medium, repeats included: two media with equal bottom margins list that margin
    // twice.
    for (int side = 0; side < 4; ++side) {
        ippAddIntegers(response, IPP_TAG_PRINTER, IPP_TAG_INTEGER, margin_names[side],
                       static_cast<int>(margins[side].size()), margins[side].data());
    }
}

void add_printer(ipp_t* response, const std::string& uri, const std::vector<DeclaredMedium>& media)
{
    ippAddSeparator(response);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, STANDIN_PRINTER.c_str());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri.c_str());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
    ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "none");
    ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    // The duplex bit has to agree with the two-sided values in sides-supported below.
    ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL | CUPS_PRINTER_DUPLEX);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported", nullptr,
                 "application/pdf");
    const char* sides[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
    ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-supported", 3, nullptr, sides);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-default", nullptr, "one-sided");
    const char* operations_names[] = {"job-name"};
    ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-creation-attributes-supported", 1, nullptr,
                  operations_names);
    add_media(response, media);
}

// The job looks the same in each answer, held and with 0 octets, whatever was sent before, so a
// client that polls it sees no progress.
void add_held_job(ipp_t* response, const std::string& uri)
{
    ippAddSeparator(response);
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", STANDIN_JOB_ID);
    ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr,
                 (uri + "/" + std::to_string(STANDIN_JOB_ID)).c_str());
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
    ippAddString(response, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-state-reasons", nullptr, "job-incoming");
    ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-printer-uri", nullptr, uri.c_str());
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-k-octets", 0);
}

}  // namespace

StandinIppServer::StandinIppServer(Misbehaviour misbehaviour, std::vector<DeclaredMedium> media)
    : misbehaviour_(misbehaviour), media_(std::move(media))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system choose a free one; getsockname then tells which.
    // Tests running side by side therefore do not compete for a fixed port.
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || ::pipe(stop_pipe_) != 0) {
        throw std::runtime_error("the stand-in server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(bound.sin_port);
    // Copied before setenv replaces the value. An unset variable leaves the optional empty, and
    // the destructor then unsets it again.
    if (const char* server = std::getenv("CUPS_SERVER")) {
        saved_server_ = server;
    }
    ::setenv("CUPS_SERVER", address().c_str(), 1);
    // libcups keeps its server per thread and may have settled on one already, so the environment
    // alone might not reach the calling thread.
    cupsSetServer(address().c_str());
    // Started last, since the loop uses the listener and the stop pipe, and its connections need
    // the port for the printer's address.
    acceptor_ = std::thread([this] { accept_loop(); });
}

StandinIppServer::~StandinIppServer()
{
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_pipe_[1], &stop, 1);
    // The acceptor goes first: it alone adds to the thread list, so the list can be walked without
    // the lock once it has ended.
    acceptor_.join();
    for (std::thread& thread : threads_) {
        thread.join();
    }
    ::close(listener_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
    if (saved_server_) {
        ::setenv("CUPS_SERVER", saved_server_->c_str(), 1);
    } else {
        ::unsetenv("CUPS_SERVER");
    }
    cupsSetServer(nullptr);
}

// Waits without a time limit for the first connection. Finished threads stay in the list, so the
// call also returns at once when that connection has already closed.
void StandinIppServer::wait_for_connection()
{
    std::unique_lock lock(mutex_);
    connected_.wait(lock, [this] { return !threads_.empty(); });
}

void StandinIppServer::accept_loop()
{
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) {
            continue;
        }
        // Held until the new thread is in the list. A waiter woken by the notification needs this
        // mutex to test its condition, so it cannot look before the entry exists.
        const std::lock_guard lock(mutex_);
        ++open_connections_;
        connected_.notify_all();
        threads_.emplace_back([this, connection] {
            serve(connection);
            // Lowered before the close, so a client that sees the connection end finds it no
            // longer counted.
            --open_connections_;
            ::close(connection);
        });
    }
}

void StandinIppServer::serve(int connection)
{
    Reader reader(connection, stop_pipe_[0]);
    const std::string uri = "ipp://" + address() + "/printers/" + STANDIN_PRINTER;
    while (true) {
        // Fresh for each request, while the reader outlives the loop and keeps bytes that arrived
        // early.
        HttpRequest http;
        // When silent, the connection is accepted but nothing is read or answered, so the client
        // waits until it gives up or the server stops. A client that has already left ends the
        // stall at once.
        if (misbehaviour_ == Misbehaviour::SILENT || !read_head(reader, http)) {
            reader.stall();
            return;
        }
        if (http.expects_continue && !send_all(connection, "HTTP/1.1 100 Continue\r\n\r\n")) {
            return;
        }
        if (http.method != "POST") {
            // The body is consumed before the refusal; otherwise its bytes would be taken for the
            // head of the next request on this connection.
            if (!read_body(reader, http) ||
                !send_all(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")) {
                return;
            }
            continue;
        }
        // The IPP message comes first; a document, if any, follows it in the same body.
        const bool document = http.chunked;
        if (document && misbehaviour_ == Misbehaviour::STALLS_ON_DOCUMENT) {
            // Create-Job has no document either, but libcups sends it with a length; Send-Document not.
            document_offered_ = true;
            reader.stall();
            return;
        }
        if (!read_body(reader, http)) {
            return;
        }
        Memory in{http.body, 0};
        ipp_t* request = ippNew();
        // The data state means that all attributes were read and the message ended properly.
        // Document bytes behind it stay unread in the memory buffer.
        if (ippReadIO(&in, read_memory, 1, nullptr, request) != IPP_STATE_DATA) {
            ippDelete(request);
            return;
        }
        // Takes over the version and request number of the request, which the client needs to
        // match the answer.
        ipp_t* response = ippNewResponse(request);
        switch (ippGetOperation(request)) {
        case IPP_OP_CUPS_GET_DEFAULT:
        case IPP_OP_CUPS_GET_PRINTERS:
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
            add_printer(response, uri, media_);
            break;
        case IPP_OP_SEND_DOCUMENT:
            document_offered_ = true;
            add_held_job(response, uri);
            break;
        case IPP_OP_CREATE_JOB:
        case IPP_OP_GET_JOB_ATTRIBUTES:
        case IPP_OP_GET_JOBS:
            add_held_job(response, uri);
            break;
        // Other operations get a bare response, with neither a printer nor a job in it.
        default:
            break;
        }
        ippDelete(request);
        Memory out;
        // Writing starts from the idle state, so that the header goes out first and then the
        // attributes.
        ippSetState(response, IPP_STATE_IDLE);
        ippWriteIO(&out, write_memory, 1, nullptr, response);
        ippDelete(response);
        // The answer is gathered in memory beforehand because its length must stand in the header;
        // knowing it, the client can keep the connection open for its next request.
        if (!send_all(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                                      std::to_string(out.bytes.size()) + "\r\n\r\n" + out.bytes)) {
            return;
        }
    }
}

}  // namespace bindorel::testing
