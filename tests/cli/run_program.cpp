/*
 * Starts a program with fork and exec, captures what it prints and turns its end into a status.
 * With redirected files the parent waits for the child first and reads the output afterwards; with
 * a pseudo terminal it reads to the end first and waits afterwards. Both paths build argv in the
 * parent and finish the child in exec_child, so a failed chdir or exec shows up as an ordinary
 * exit status, 126 or 127, and not as an exception.
 */
#include "run_program.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bindorel::testing {
namespace {

// The pointers lead into program and args, so both must outlive the returned vector and stay
// unchanged until exec.
std::vector<char*> argv_for(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void exec_child(const std::string& program, std::vector<char*>& argv,
                             const std::filesystem::path& working_dir)
{
    // The folder changes before execv, so a relative program path is looked up from working_dir.
    if (!working_dir.empty() && chdir(working_dir.c_str()) != 0) {
        _exit(126);
    }
    // execv does not search PATH, and it returns only when it failed.
    execv(program.c_str(), argv.data());
    _exit(127);
}

int wait_status(pid_t pid)
{
    int status = 0;
    // A signal may interrupt the wait; only then is it repeated, any other error throws.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& working_dir, const std::filesystem::path& stdin_file)
{
    return run_program_into(program, args, working_dir, {}, {}, stdin_file);
}

ProgramRun run_program_into(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& working_dir, const std::filesystem::path& stdout_file,
                            const std::filesystem::path& stderr_file, const std::filesystem::path& stdin_file)
{
    // Files rather than pipes: nothing can block however much the program prints.
    char out_name[] = "/tmp/bindorel-run-out-XXXXXX";
    char err_name[] = "/tmp/bindorel-run-err-XXXXXX";
    // mkstemp writes the final name into the array, which slurp and remove need later. A caller's
    // file is opened without O_CREAT, so it must already exist.
    const int out_fd = stdout_file.empty() ? mkstemp(out_name) : open(stdout_file.c_str(), O_WRONLY | O_CLOEXEC);
    const int err_fd = stderr_file.empty() ? mkstemp(err_name) : open(stderr_file.c_str(), O_WRONLY | O_CLOEXEC);
    if (out_fd < 0 || err_fd < 0) {
        throw std::runtime_error("cannot open the files for stdout and stderr");
    }
    // Built before the fork because the vector allocates memory, which the child should not do.
    std::vector<char*> argv = argv_for(program, args);
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        const int in_fd = open(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY);
        if (in_fd < 0) {
            _exit(125);
        }
        // The copies made by dup2 do not inherit close-on-exec, so they stay open in the program.
        dup2(in_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        exec_child(program, argv, working_dir);
    }
    close(out_fd);
    close(err_fd);
    ProgramRun run;
    // The files are complete only once the child has ended, so the wait comes before slurp.
    run.status = wait_status(pid);
    if (stdout_file.empty()) {
        run.out = slurp(out_name);
        std::remove(out_name);
    }
    if (stderr_file.empty()) {
        run.err = slurp(err_name);
        std::remove(err_name);
    }
    return run;
}

ProgramRun run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& working_dir,
                           const std::vector<std::pair<std::string, std::string>>& environment)
{
    std::vector<char*> argv = argv_for(program, args);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (pid == 0) {
        // The test programs run one thread, so the child may still change its environment.
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        exec_child(program, argv, working_dir);
    }
    ProgramRun run;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count > 0) {
            run.out.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program has closed the terminal
        }
    }
    // The loop above has to drain the terminal before the wait: its buffer is small, and a program
    // that prints a lot would block with nobody reading.
    close(master);
    run.status = wait_status(pid);
    return run;
}

}  // namespace bindorel::testing
