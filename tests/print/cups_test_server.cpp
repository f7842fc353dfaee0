/*
 * Runs a private cupsd as a child process on a loopback port and reads back the PDFs its cups-pdf
 * queues write. The constructor writes the configuration, forks the daemon, waits for its port and
 * adds the queues with lpadmin; the destructor lets active jobs end, stops the daemon, then
 * removes the printed files and restores CUPS_SERVER. In between, jobs are followed over IPP and
 * their output is picked up by title and job number. Names from unique_stem() go into a
 * process-wide list, by which the cleanup recognises its files. The functions at the end need no
 * server: they turn what pdftotext and qpdf report into page numbers, turns and sizes.
 */
#include "print/cups_test_server.hpp"

#include "cli/run_program.hpp"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bindorel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path CUPS_PDF_PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// The names unique_stem() handed out in this process: the files cups-pdf wrote for them are removed
// when a server ends, whether a test took them or not.
std::mutex stems_mutex;
// Guarded by stems_mutex. Names are only added, so each later server of the process looks for the
// earlier ones' files as well.
std::vector<std::string> given_stems;

// Where cups-pdf writes the jobs of this process's user.
fs::path printed_folder()
{
    // The user database is asked, not HOME, so a test that changes its environment does not move
    // the folder.
    const passwd* user = getpwuid(getuid());
    if (user == nullptr) {
        throw std::runtime_error("no home folder for cups-pdf's files");
    }
    return fs::path(user->pw_dir) / "PDF";
}

// A port nobody listens on right now: the system hands out a free one for port 0.
int free_port()
{
    // bind() gets the port 0 left by the braces, and getsockname() then reads the kernel's choice
    // back into the same address. The socket is closed before the return, so that cupsd can bind
    // the port itself.
    const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_fd < 0 || ::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(socket_fd);
    return ntohs(address.sin_port);
}

bool accepts_connections(int port)
{
    // A bare TCP connection without any IPP request. A refused one just gives false, which lets
    // the constructor poll until cupsd listens.
    const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket_fd);
    return connected;
}

void write_text(const fs::path& path, const std::string& text)
{
    // Truncating matters when a path is written twice, as add_queue() does for a queue name used
    // again: nothing of a longer old text stays behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// cups-pdf's printer description with a Duplex option, as a printer that prints both sides declares it.
std::string duplex_ppd()
{
    // A PPD that cannot be opened reads as an empty string, so the missing anchor below reports
    // that case too.
    std::ifstream in(CUPS_PDF_PPD, std::ios::binary);
    std::string ppd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string anchor = "*OpenUI *PageSize";
    const auto at = ppd.find(anchor);
    if (at == std::string::npos) {
        throw std::runtime_error("no PageSize option in " + CUPS_PDF_PPD.string());
    }
    // The block goes in front of the line that opens PageSize, so it stands between options and
    // not inside one. Its default is None: the queue itself prints on one side unless a job
    // chooses otherwise.
    ppd.insert(at,
               "*OpenUI *Duplex/Duplex: PickOne\n*OrderDependency: 50 AnySetup *Duplex\n*DefaultDuplex: None\n"
               "*Duplex None/Off: \"\"\n*Duplex DuplexNoTumble/Long Edge: \"\"\n"
               "*Duplex DuplexTumble/Short Edge: \"\"\n*CloseUI: *Duplex\n\n");
    return ppd;
}

void chown_tree(const fs::path& root, uid_t uid)
{
    // A group of -1 tells chown() to leave the group alone. The root needs a call of its own,
    // because the iterator below yields only what lies under it.
    if (::chown(root.c_str(), uid, static_cast<gid_t>(-1)) != 0) {
        throw std::runtime_error("cannot hand " + root.string() + " to lp");
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (::chown(entry.path().c_str(), uid, static_cast<gid_t>(-1)) != 0) {
            throw std::runtime_error("cannot hand " + entry.path().string() + " to lp");
        }
    }
}

std::string attribute_text(ipp_attribute_t* attribute)
{
    // Values longer than 2047 characters are cut to the buffer. Enumerated values come out as
    // words, so a job-state of 9 reads "completed", the form wait_for_state() compares with.
    std::array<char, 2048> buffer{};
    ippAttributeString(attribute, buffer.data(), buffer.size());
    return buffer.data();
}

}  // namespace

CupsTestServer::CupsTestServer(bool with_queues, const std::string& default_printer)
{
    // Kept as an optional, so that the destructor can tell a variable that was not set from one
    // that was set to an empty text.
    if (const char* server = std::getenv("CUPS_SERVER")) {
        saved_server_ = server;
    }
    const fs::path root = folder_.path();
    // Mode 755: helpers that cupsd runs as the user lp must be able to pass through this folder to
    // reach the spool and the cache.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"root/ppd", "spool/tmp", "cache", "log"}) {
        fs::create_directories(root / sub);
    }
    // Mode 1777, as /tmp has it: any user may create files here, but not delete those of others.
    fs::permissions(root / "spool/tmp", fs::perms::all | fs::perms::sticky_bit);

    port_ = free_port();
    // Only the loopback address is listened on and allowed. No authentication type is set and the
    // policy requires no user, so lpadmin can change queues without being asked for a password.
    write_text(root / "root/cupsd.conf",
               "Listen 127.0.0.1:" + std::to_string(port_) +
                   "\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                   "<Location /admin>\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // Spool, cache, state and logs lie in the temporary folder, apart from those of the machine's
    // own cupsd. spooled_document() and error_log() read from these places, so a path changed here
    // has to change there too.
    write_text(root / "root/cups-files.conf",
               "ServerRoot " + (root / "root").string() + "\nRequestRoot " + (root / "spool").string() +
                   "\nTempDir " + (root / "spool/tmp").string() + "\nCacheDir " + (root / "cache").string() +
                   "\nStateDir " + (root / "cache").string() + "\nErrorLog " + (root / "log/error_log").string() +
                   "\nAccessLog " + (root / "log/access_log").string() + "\nPageLog " +
                   (root / "log/page_log").string() + "\nUser lp\nGroup lp\nSystemGroup root\n");
    // Started as root, cupsd runs its helpers as lp, who then has to own the directories they
    // write in. An ordinary user could not give files away and skips this step.
    if (geteuid() == 0) {
        const passwd* lp = getpwnam("lp");
        if (lp == nullptr) {
            throw std::runtime_error("no user lp for cupsd");
        }
        for (const char* sub : {"root/ppd", "spool", "cache"}) {
            chown_tree(root / sub, lp->pw_uid);
        }
    }

    // Both texts are built before the fork: in a process with several threads the child should not
    // allocate memory, so it only calls execl() and _exit().
    const std::string config = (root / "root/cupsd.conf").string();
    const std::string files = (root / "root/cups-files.conf").string();
    // The option -f keeps cupsd in the foreground, so the forked pid stays the daemon's own and
    // waitpid() and kill() reach it. If execl() fails, _exit(127) ends the child without running
    // the parent's exit handlers, and the loop below sees it as ended.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", config.c_str(), "-s", files.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        throw std::runtime_error("cannot start cupsd");
    }
    // libcups keeps the server it first read on each thread: threads started from now on read the
    // variable, this one is told.
    ::setenv("CUPS_SERVER", address().c_str(), 1);
    cupsSetServer(address().c_str());

    // A busy machine may take its time; a server that has not come up in 30 s will not.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!accepts_connections(port_)) {
        int status = 0;
        // WNOHANG gives 0 while cupsd runs and its pid once it has ended. By then the child is
        // collected and its number may be used again, so pid_ is reset before the throw.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("cupsd ended at once: " + error_log());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // A constructor that throws gets no destructor call, so the child has to be ended
            // here.
            stop();
            throw std::runtime_error("cupsd did not answer within 30 s");
        }
        std::this_thread::sleep_for(100ms);
    }

    if (with_queues) {
        write_text(root / "duplex.ppd", duplex_ppd());
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, before
        // it the same letter would ask for encryption.
        run_lpadmin({"-p", DUPLEX_PRINTER, "-E", "-v", "cups-pdf:/", "-P", (root / "duplex.ppd").string()});
        run_lpadmin({"-p", SIMPLEX_PRINTER, "-E", "-v", "cups-pdf:/", "-P", CUPS_PDF_PPD.string()});
        // Comes last, because lpadmin can only make a queue the default once it exists.
        run_lpadmin({"-d", default_printer});
    }
}

CupsTestServer::~CupsTestServer()
{
    // Jobs still under way would write their files after the cleanup below: they may end first,
    // within a bounded time.
    if (pid_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                        10000, nullptr);
            cups_job_t* jobs = nullptr;
            // The null name and the 0 ask for the jobs of all queues and all users. An unreachable
            // server counts as 0 and a failed query returns -1; both end the wait, and std::max()
            // keeps the -1 from reaching cupsFreeJobs() as a count.
            const int active = http == nullptr ? 0 : cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(std::max(active, 0), jobs);
            httpClose(http);
            if (active <= 0) {
                break;
            }
            std::this_thread::sleep_for(200ms);
        }
    }
    stop();
    // Stopped, the server writes nothing more: what it wrote for this process's names goes.
    const std::lock_guard lock(stems_mutex);
    std::error_code error;
    // With an error code, a PDF folder that does not exist gives an empty loop instead of an
    // exception, which must not leave a destructor.
    for (const auto& entry : fs::directory_iterator(printed_folder(), error)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& stem : given_stems) {
            // The character after the stem decides: "Heft77n1" takes "Heft77n1-job_3.pdf" but
            // leaves "Heft77n10-job_4.pdf" alone.
            if (name.starts_with(stem + "-") || name.starts_with(stem + ".")) {
                fs::remove(entry.path(), error);
                break;
            }
        }
    }
    if (saved_server_) {
        ::setenv("CUPS_SERVER", saved_server_->c_str(), 1);
    } else {
        ::unsetenv("CUPS_SERVER");
    }
    // A null name drops the address set in the constructor, so libcups works out its server anew
    // on this thread.
    cupsSetServer(nullptr);
}

void CupsTestServer::stop()
{
    // Allows a second call, as when the destructor runs after a test has stopped the server. It
    // also keeps -1 away from kill(), which would take it as every process that may be signalled.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    int status = 0;
    // Polled, so that a cupsd still running 15 s after SIGTERM can be killed. The waitpid() after
    // SIGKILL may block, since that signal cannot be ignored, and it collects the child so that no
    // zombie remains.
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    pid_ = -1;
}

void CupsTestServer::add_queue(const std::string& name, bool duplex, const std::string& extra_ppd_lines,
                               const PpdLines& replaced_lines) const
{
    std::string ppd;
    if (duplex) {
        ppd = duplex_ppd();
    } else {
        std::ifstream in(CUPS_PDF_PPD, std::ios::binary);
        ppd.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& [start, replacement] : replaced_lines) {
        // The newline ties the search to the start of a line, so the very first line of the file
        // cannot match. Each pair replaces the first line found, and later pairs see the result of
        // earlier ones.
        const std::size_t at = ppd.find("\n" + start);
        if (at == std::string::npos) {
            throw std::runtime_error("no line " + start + " in the printer description");
        }
        // Here at is the newline before the line. Found at 10 with the next newline at 15, the 4
        // characters from 11 to 14 are replaced and both newlines stay.
        ppd.replace(at + 1, ppd.find('\n', at + 1) - at - 1, replacement);
    }
    const fs::path file = folder_.path() / (name + ".ppd");
    // Added after the replacements, so replaced_lines does not touch the extra lines. The newline
    // in front gives them a line of their own even if the description does not end with one.
    write_text(file, ppd + "\n" + extra_ppd_lines + "\n");
    run_lpadmin({"-p", name, "-E", "-v", "cups-pdf:/", "-P", file.string()});
}

void CupsTestServer::remove_queue(const std::string& name) const
{
    run_lpadmin({"-x", name});
}

void CupsTestServer::set_queue_defaults(const std::string& printer, const std::vector<std::string>& defaults) const
{
    // Each default needs its own -o: {"number-up-default=2"} becomes -p, the printer, -o,
    // number-up-default=2.
    std::vector<std::string> args = {"-p", printer};
    for (const std::string& option : defaults) {
        args.push_back("-o");
        args.push_back(option);
    }
    run_lpadmin(args);
}

void CupsTestServer::run_lpadmin(const std::vector<std::string>& args) const
{
    // The constructor and the queue methods all come through here, so a refused change ends the
    // test with lpadmin's own message.
    const ProgramRun run = run_program("/usr/sbin/lpadmin", args);
    if (run.status != 0) {
        throw std::runtime_error("lpadmin failed: " + run.err);
    }
}

std::map<std::string, std::string> CupsTestServer::job_attributes(int job_id) const
{
    http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
    if (http == nullptr) {
        throw std::runtime_error("cannot reach the test's cupsd");
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://127.0.0.1:" + std::to_string(port_) + "/jobs/" + std::to_string(job_id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest() frees the request itself, so only the response is deleted below. If it
    // fails, the response is null, the loop runs zero times, and the missing job-state turns into
    // the exception at the end.
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::map<std::string, std::string> attributes;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute != nullptr;
         attribute = ippNextAttribute(response)) {
        // The separators between attribute groups have no name and are skipped. A name that occurs
        // twice keeps its last value.
        if (const char* name = ippGetName(attribute)) {
            attributes[name] = attribute_text(attribute);
        }
    }
    ippDelete(response);
    httpClose(http);
    if (!attributes.contains("job-state")) {
        throw std::runtime_error("no job " + std::to_string(job_id) + ": " + cupsLastErrorString());
    }
    return attributes;
}

std::string CupsTestServer::wait_for_job(int job_id, std::chrono::seconds limit) const
{
    // "completed" ends the wait anyway, so a cancelled or aborted job is returned like a finished
    // one, and the caller has to compare the result.
    return wait_for_state(job_id, "completed", limit);
}

std::string CupsTestServer::wait_for_state(int job_id, const std::string& awaited, std::chrono::seconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        const std::string state = job_attributes(job_id).at("job-state");
        // A job in one of the three final states does not change any more, so the loop ends even
        // if the awaited state was never seen. The deadline is checked afterwards, so the state is
        // read at least once even with a limit of 0.
        if (state == awaited || state == "completed" || state == "canceled" || state == "aborted") {
            return state;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("job " + std::to_string(job_id) + " still " + state + " after " +
                                     std::to_string(limit.count()) + " s");
        }
        std::this_thread::sleep_for(200ms);
    }
}

pdf::Path CupsTestServer::take_printed_pdf(const std::string& title, int job_id, const pdf::Path& target) const
{
    const fs::path folder = printed_folder();
    // cups-pdf shortens long titles; the tests' titles are unique within their first 16 characters.
    const std::string prefix = title.substr(0, std::min<std::size_t>(title.size(), 16));
    // The hyphen and "job_" belong to the match: job 7 looks for "-job_7.pdf", which "-job_17.pdf"
    // does not end with.
    const std::string suffix = "-job_" + std::to_string(job_id) + ".pdf";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (true) {
        std::error_code error;
        // The folder may be missing until cups-pdf has written something; the error code makes
        // that an empty round and the next one tries again.
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix) && name.ends_with(suffix)) {
                // Copying and removing also works when target lies on another file system, where a
                // rename would fail.
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
                fs::remove(entry.path());
                return target;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("cups-pdf wrote no file for " + title + " in " + folder.string() + "; " +
                                     error_log());
        }
        std::this_thread::sleep_for(200ms);
    }
}

std::string CupsTestServer::spooled_document(int job_id) const
{
    char name[32];
    // Job 7 gives "d00007-001", its first document. Numbers of more than five digits just make the
    // name longer, and any int fits the buffer.
    std::snprintf(name, sizeof name, "d%05d-001", job_id);
    std::ifstream in(folder_.path() / "spool" / name, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("no spooled document ") + name);
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string CupsTestServer::error_log() const
{
    // A log that cannot be opened gives an empty text and no exception, since this is called while
    // the message of another error is being put together.
    std::ifstream in(folder_.path() / "log/error_log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

// One page as pdftotext -bbox reports it, in points from the top left corner. Entry i of numbers
// and of number_centres belong together, while word_lengths has an entry for each "Seite", whether
// a number follows or not.
struct PageWords {
    double width = 0;
    double height = 0;
    std::vector<std::array<double, 2>> number_centres;
    std::vector<int> numbers;
    std::vector<double> word_lengths;
};

std::string command_output(const std::string& command)
{
    // popen() passes the line to the shell, so the callers put their paths in single quotes to
    // keep spaces together.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run pdftotext");
    }
    std::string text;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        text.append(buffer.data(), read);
    }
    ::pclose(pipe);
    return text;
}

std::vector<PageWords> read_words(const pdf::Path& pdf)
{
    const std::string text = command_output("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    std::vector<PageWords> pages;
    const std::regex page_pattern(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    const std::regex word_pattern(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::istringstream lines(text);
    std::string line;
    // Set by "Seite" and cleared by the next word, so only a number directly after it counts:
    // "Seite 12 von 45" gives 12 and not 45. A new page clears it too, so that a last "Seite"
    // cannot claim a number from the next page.
    bool after_seite = false;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_search(line, match, page_pattern)) {
            pages.push_back(PageWords{.width = std::stod(match[1]),
                                      .height = std::stod(match[2]),
                                      .number_centres = {},
                                      .numbers = {},
                                      .word_lengths = {}});
            after_seite = false;
        } else if (std::regex_search(line, match, word_pattern) && !pages.empty()) {
            const std::string word = match[5];
            if (word == "Seite") {
                after_seite = true;
                // Along its line, whichever way the page stands on the paper.
                pages.back().word_lengths.push_back(std::max(std::stod(match[3]) - std::stod(match[1]),
                                                             std::stod(match[4]) - std::stod(match[2])));
                continue;
            }
            if (after_seite && !word.empty() && std::all_of(word.begin(), word.end(), ::isdigit)) {
                pages.back().numbers.push_back(std::stoi(word));
                pages.back().number_centres.push_back({(std::stod(match[1]) + std::stod(match[3])) / 2,
                                                       (std::stod(match[2]) + std::stod(match[4])) / 2});
            }
            after_seite = false;
        }
    }
    return pages;
}

}  // namespace

std::vector<PrintedPage> printed_pages(const pdf::Path& pdf)
{
    const TempDir unturned_dir;
    const pdf::Path unturned = unturned_dir / "unturned.pdf";
    // Sets /Rotate to 0 on every page of a copy, so that pdftotext measures on the paper itself
    // and not on the page as a viewer would turn it.
    if (std::system(("qpdf '" + pdf.string() + "' --rotate=0 '" + unturned.string() + "'").c_str()) != 0) {
        throw std::runtime_error("qpdf cannot read " + pdf.string());
    }
    std::vector<PrintedPage> printed;
    for (const PageWords& page : read_words(unturned)) {
        double cx = 0;
        double cy = 0;
        for (const auto& centre : page.number_centres) {
            // Sums up to the mean position of the numbers. Without numbers the loop does not run,
            // so there is no division by zero.
            cx += centre[0] / static_cast<double>(page.numbers.size());
            cy += centre[1] / static_cast<double>(page.numbers.size());
        }
        // The edge nearest to the numbers is the foot; pdftotext measures y from the top.
        const std::array<std::pair<double, int>, 4> edges = {
            {{page.height - cy, 0}, {page.width - cx, 90}, {cy, 180}, {cx, 270}}};
        // On paper of 595 by 842, a mean of (300, 800) is 42 from the bottom and gives 0, while
        // (560, 400) is 35 from the right edge and gives 90. Equal distances go to the smaller
        // turn, as pairs compare their second value next.
        const int turn = page.numbers.empty() ? 0 : std::min_element(edges.begin(), edges.end())->second;
        std::vector<std::pair<double, int>> along;
        for (std::size_t i = 0; i < page.numbers.size(); ++i) {
            const auto [x, y] = page.number_centres[i];
            // A key that grows in reading direction. Turned by 90, the text runs up the paper
            // while y grows downwards: numbers at y 600 and 200 get -600 and -200, so the lower
            // one comes first.
            const double reading = turn == 0 ? x : turn == 90 ? -y : turn == 180 ? -x : y;
            along.emplace_back(reading, page.numbers[i]);
        }
        std::sort(along.begin(), along.end());
        PrintedPage result{.numbers = "", .turn = turn, .word_length = 0};
        for (const double length : page.word_lengths) {
            result.word_length = std::max(result.word_length, length);
        }
        for (const auto& [position, number] : along) {
            result.numbers += (result.numbers.empty() ? "" : " ") + std::to_string(number);
        }
        printed.push_back(result);
    }
    return printed;
}

std::vector<std::vector<Point>> printed_number_centres(const pdf::Path& pdf)
{
    std::vector<std::vector<Point>> centres;
    // Measured on the file as it is, without the qpdf step of printed_pages(). A page without
    // numbers still gets an empty entry, so the index stays that of the page.
    for (const PageWords& page : read_words(pdf)) {
        std::vector<Point> points;
        for (const auto& centre : page.number_centres) {
            points.push_back({centre[0], centre[1]});
        }
        centres.push_back(points);
    }
    return centres;
}

std::vector<std::string> printed_sizes(const pdf::Path& pdf)
{
    std::vector<std::string> sizes;
    for (const PageWords& page : read_words(pdf)) {
        // Adding 0.5 rounds to the nearest point: the 841.89 of A4 becomes 842, where the cast
        // alone would give 841.
        sizes.push_back(std::to_string(static_cast<int>(page.width + 0.5)) + "x" +
                        std::to_string(static_cast<int>(page.height + 0.5)));
    }
    return sizes;
}

std::string printed_text(const pdf::Path& pdf)
{
    return command_output("pdftotext '" + pdf.string() + "' - 2>/dev/null");
}

std::string unique_stem(const std::string& hint)
{
    static std::atomic<int> counter{0};
    // The hint "Heft" gives "Heft77n1", then "Heft77n2" in process 77: the pid tells test programs
    // running at once apart, the atomic counter the calls within one. take_printed_pdf() compares
    // only the first 16 characters of a title, so a short hint leaves room for both numbers.
    std::string stem = hint + std::to_string(::getpid()) + "n" + std::to_string(++counter);
    const std::lock_guard lock(stems_mutex);
    given_stems.push_back(stem);
    return stem;
}

}  // namespace bindorel::testing
