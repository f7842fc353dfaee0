#include "bindorel/print/print_server.hpp"

#include "bindorel/print/print_error.hpp"

#include <chrono>

namespace bindorel::print {
namespace {

constexpr int TIME_LIMIT_MS = static_cast<int>(std::chrono::milliseconds(SERVER_TIME_LIMIT).count());
// libcups asks whether to go on waiting this often; the answer is no once the call's time is up.
constexpr double WAIT_STEP_S = 0.5;
const std::string UNREACHABLE = "Der Druckdienst CUPS ist nicht erreichbar.";
const std::string NO_ANSWER = "Der Druckdienst CUPS hat nicht rechtzeitig geantwortet.";

std::string reason_for(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return UNREACHABLE;
    case IPP_STATUS_ERROR_TIMEOUT:
        return NO_ANSWER;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return "Den Drucker gibt es auf dem Druckdienst nicht.";
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return "Der Drucker nimmt zurzeit keine Aufträge an.";
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return "Der Druckdienst erlaubt das nicht (fehlende Berechtigung).";
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return "Der Drucker nimmt keine PDF-Dateien an.";
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        return "Der Druckdienst ist ausgelastet.";
    default:
        break;
    }
    const char* detail = cupsLastErrorString();
    return std::string("Der Druckdienst meldet einen Fehler") +
           (detail != nullptr && *detail != '\0' ? std::string(" (") + detail + ")." : std::string("."));
}

}  // namespace

ServerConnection::ServerConnection() : deadline_(std::chrono::steady_clock::now() + SERVER_TIME_LIMIT)
{
    int cancelled = 0;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, TIME_LIMIT_MS,
                         &cancelled);
    if (http_ == nullptr) {
        throw PrintError(UNREACHABLE);
    }
    httpSetTimeout(http_, WAIT_STEP_S, &ServerConnection::on_timeout, this);
}

ServerConnection::~ServerConnection()
{
    httpClose(http_);
}

bool ServerConnection::time_left() const
{
    return !timed_out_ && std::chrono::steady_clock::now() < deadline_;
}

int ServerConnection::on_timeout(http_t*, void* self)
{
    // One deadline for all the waits of a call: libcups retries a request that timed out, and each
    // retry would otherwise get the whole time again. Once it is up, the wait in progress fails.
    auto* server = static_cast<ServerConnection*>(self);
    if (server->time_left()) {
        return 1;
    }
    server->timed_out_ = true;
    return 0;
}

std::string ServerConnection::error_text(std::string_view what) const
{
    const std::string reason = timed_out_ ? NO_ANSWER : reason_for(cupsLastError());
    return what.empty() ? reason : std::string(what) + ": " + reason;
}

}  // namespace bindorel::print
