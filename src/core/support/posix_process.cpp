/*
 * Starts a program as a child process in its own process group and tracks it until it ends.
 * start() prepares the arguments, environment and confinement before fork; the child resets its
 * signal state, redirects its standard handles, applies the confinement and execs, writing {stage,
 * errno} into a close-on-exec pipe if a step fails, so the parent's read sees end of file only
 * after a successful exec. PosixProcess then polls with waitid and waitpid and kills the whole
 * group once the child has ended or is killed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/support/codepage.h"
#include "core/support/process.h"

// POSIX requires programs to declare environ themselves.
extern char** environ;

namespace flowtile::support {

// A name with '/' is returned unchecked; otherwise each PATH entry is tried in order, an empty one
// meaning the current folder, so "/bin:" tries "/bin/x" then "./x". The first regular file with
// execute permission wins; "" means none.
std::string findProgram(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing ':' still yield its empty entry.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate =
            (end > start ? dirs.substr(start, end - start) : std::string(1, '.')) + '/' + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

// Our environment with the variables of the process request set or replaced.
std::vector<std::string> childEnvironment(const ProcessSpec& spec) {
    // Inherited entries whose name the request sets are dropped and the request's are appended, so
    // those names take their values from the request.
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        bool replaced = false;
        for (const auto& [n, v] : spec.environment)
            if (n == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [n, v] : spec.environment) env.push_back(n + "=" + v);
    return env;
}

class PosixProcess : public Process {
public:
    explicit PosixProcess(pid_t pid) : pid_(pid) {}
    ~PosixProcess() override {
        if (!ended_) kill();
    }

    // A single non-blocking poll.
    bool isRunning() override { return !wait(0); }

    // Polls about every millisecond until the deadline; a negative timeout counts as 0, a single
    // poll.
    bool wait(int timeoutMs) override {
        if (ended_) return true;
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            if (reap(WNOHANG)) return true;
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
            std::this_thread::sleep_for(std::min(left, std::chrono::microseconds(1000)));
        }
    }

    // 128 plus the signal number for a signalled child (137 for SIGKILL); -1 while running or when
    // the status is unknown.
    int exitCode() const override { return ended_ ? code_ : -1; }

    // Signals the group and the child itself, then blocks until the child is reaped.
    void kill() override {
        if (ended_) return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        reap(0);
    }

private:
    // True once the child has been reaped. Whatever the child started is
    // ended with it: while the ended child is not yet reaped its process
    // group cannot be reused, so the group is ended first, then the child
    // is reaped.
    bool reap(int options) {
        siginfo_t info{};
        for (;;) {
            info.si_pid = 0;
            // WNOWAIT only peeks, leaving the child unreaped so its group id stays reserved while
            // the group is killed.
            if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | options) == 0)
                break;
            if (errno != EINTR) break;  // reaped elsewhere: waitpid below tells
        }
        if (info.si_pid == pid_) ::kill(-pid_, SIGKILL);
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(pid_, &status, options);
            if (r == pid_) {
                ended_ = true;
                if (WIFEXITED(status))
                    code_ = WEXITSTATUS(status);
                else if (WIFSIGNALED(status))
                    code_ = 128 + WTERMSIG(status);
                else
                    code_ = -1;
                return true;
            }
            // With WNOHANG, 0 means the child still runs.
            if (r == 0) return false;
            if (errno == EINTR) continue;
            // Nothing left to wait for (reaped elsewhere): count it as ended.
            ended_ = true;
            code_ = -1;
            return true;
        }
    }

    pid_t pid_;
    bool ended_ = false;
    int code_ = -1;
};

support::Failure failure(const std::string& what, int err) {
    return support::Failure{what, 0, 0, systemErrorText(err)};
}

}  // namespace

support::Expected<std::unique_ptr<Process>> PosixProcessLauncher::start(const ProcessSpec& spec) {
    const std::string path = findProgram(spec.program);
    if (path.empty()) return failure(spec.program, ENOENT);

    // Everything the child needs is prepared before fork: between fork and
    // exec only async-signal-safe calls are made.
    std::vector<std::string> argStrings;
    argStrings.push_back(spec.program);
    for (const auto& a : spec.args) argStrings.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = childEnvironment(spec);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* workDir = spec.workingFolder.empty() ? nullptr : spec.workingFolder.c_str();

    PreparedConfinement confinement;
    if (spec.confinement) {
        auto prepared = prepareConfinement(*spec.confinement);
        if (!prepared) return prepared.failure();
        confinement = std::move(*prepared);
    }

    // Close-on-exec here, but the dup2 copies below are not, so the program keeps /dev/null as its
    // stdin after exec.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) return failure("/dev/null", errno);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int err = errno;
        ::close(devNull);
        return failure("pipe", err);
    }

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(devNull);
        ::close(report[0]);
        ::close(report[1]);
        return failure(spec.program, err);
    }
    // The child first moves into its own group; the parent does the same, so the group exists
    // whichever side runs first.
    if (pid == 0) {
        ::setpgid(0, 0);
        // A blocked signal mask and ignored signals survive exec, so both are reset to defaults
        // for the new program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        int err[2] = {0, 0};  // {stage, errno}: 1 working folder, 2 redirection, 3 exec, 4 limits
        auto fail = [&err](int stage) {
            err[0] = stage;
            err[1] = errno;
        };
        if (workDir && ::chdir(workDir) != 0) fail(1);
        if (!err[0] && ::dup2(devNull, 0) < 0) fail(2);
        if (!err[0] && spec.stdoutFd >= 0 && ::dup2(spec.stdoutFd, 1) < 0) fail(2);
        // Runs after stdout is redirected, so Merge sends stderr wherever stdout now goes.
        if (!err[0] && spec.stderrMode == StderrMode::Merge && ::dup2(1, 2) < 0) fail(2);
        if (!err[0] && spec.stderrMode == StderrMode::Discard && ::dup2(devNull, 2) < 0) fail(2);
        if (!err[0] && spec.confinement && !confinement.applyInChild()) fail(4);
        if (!err[0]) {
            ::execve(path.c_str(), argv.data(), envp.data());
            fail(3);
        }
        // Reached only after a failed step; the parent learns the stage and errno from these two
        // ints.
        [[maybe_unused]] ssize_t w = ::write(report[1], &err, sizeof err);
        ::_exit(127);
    }

    ::setpgid(pid, pid);  // also from here, so kill() finds the group at once
    ::close(report[1]);
    ::close(devNull);
    // The report pipe closes on a successful exec; otherwise it carries why not.
    int childErr[2] = {0, 0};
    ssize_t n;
    do {
        n = ::read(report[0], childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    auto process = std::make_unique<PosixProcess>(pid);
    // A full {stage, errno} means the child failed at or before exec and is exiting, so it is
    // reaped (waited for up to a second, then killed) and the failure names the working folder for
    // stage 1, otherwise the program.
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        process->wait(1000);
        process->kill();
        return failure(childErr[0] == 1 ? spec.workingFolder : spec.program, childErr[1]);
    }
    return std::unique_ptr<Process>(std::move(process));
}

// One launcher, built on first use and shared by every caller.
ProcessLauncher& systemProcessLauncher() {
    static PosixProcessLauncher launcher;
    return launcher;
}

}  // namespace flowtile::support
