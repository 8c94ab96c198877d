// Starts flowtile-vboard for a test: spawns it with the given arguments, reads the
// pseudo-terminal path from its first line of output, and stops (SIGTERM, then
// SIGKILL) and reaps it when the object goes away. Needs the compile definition
// FLOWTILE_PORTABLE_DIR (the folder holding flowtile-vboard).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

class VboardProcess {
public:
    static std::string binary() { return std::string(FLOWTILE_PORTABLE_DIR) + "/flowtile-vboard"; }

    // pathTimeoutMs: how long to wait for the first line (generous: loaded machines).
    explicit VboardProcess(const std::vector<std::string>& args, int pathTimeoutMs = 10000) {
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        if (::pipe2(in, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        std::vector<std::string> argvStrings{binary()};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argvStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        stdinFd_ = in[1];
        if (pid_ < 0) {
            ::close(out[0]);
            return;
        }
        readPath(out[0], pathTimeoutMs);
        ::close(out[0]);
    }

    ~VboardProcess() {
        closeStdin();
        if (pid_ <= 0 || reaped_) return;
        ::kill(pid_, SIGTERM);
        if (waitExit(5000) == kStillRunning) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    VboardProcess(const VboardProcess&) = delete;
    VboardProcess& operator=(const VboardProcess&) = delete;

    bool started() const { return pid_ > 0 && !path_.empty(); }
    const std::string& path() const { return path_; }
    pid_t pid() const { return pid_; }
    void closeStdin() {
        if (stdinFd_ >= 0) ::close(stdinFd_);
        stdinFd_ = -1;
    }

    static constexpr int kStillRunning = -1000;
    // The exit code (or -signal) once the process has ended within the time, else kStillRunning.
    int waitExit(int timeoutMs) {
        if (reaped_) return exitCode_;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return exitCode_;
            }
            if (r < 0 || std::chrono::steady_clock::now() >= end) return kStillRunning;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    void readPath(int fd, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string line;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char c = 0;
            if (::read(fd, &c, 1) != 1) return;
            if (c == '\n') {
                path_ = line;
                return;
            }
            line += c;
        }
    }

    pid_t pid_ = -1;
    int stdinFd_ = -1;
    bool reaped_ = false;
    int exitCode_ = 0;
    std::string path_;
};
