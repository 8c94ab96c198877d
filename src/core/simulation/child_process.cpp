#include "core/simulation/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace flowtile::simulation {

namespace {

support::Failure failure(const std::string& what) {
    return support::Failure{{}, 0, 0, what + ": " + std::strerror(errno)};
}

// In the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void execChild(const char* path, const char* folder, int channel, int page,
                            int devnull) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
#endif
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Out of the way of 3 and 4 first, whichever numbers they have now.
    const int c = ::fcntl(channel, F_DUPFD, 10);
    const int p = ::fcntl(page, F_DUPFD, 10);
    if (c < 0 || p < 0 || ::dup2(devnull, 0) < 0 || ::dup2(devnull, 1) < 0 ||
        ::dup2(devnull, 2) < 0 || ::dup2(c, protocol::kChannelFd) < 0 ||
        ::dup2(p, protocol::kPageFd) < 0)
        ::_exit(127);
#if defined(__linux__) && defined(SYS_close_range)
    if (::syscall(SYS_close_range, protocol::kPageFd + 1, ~0u, 0) != 0)
#endif
    {
        for (int fd = protocol::kPageFd + 1; fd < 65536; ++fd) ::close(fd);
    }
    if (::chdir(folder) != 0) ::_exit(127);
    char* const argv[] = {const_cast<char*>(path), nullptr};
    char* const envp[] = {nullptr};
    ::execve(path, argv, envp);
    ::_exit(127);
}

}  // namespace

support::Expected<std::unique_ptr<ChildProcess>> ChildProcess::start(const std::string& executable,
                                                                     const std::string& folder) {
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
        return failure("socketpair");
    child->channel_ = sv[0];
    const std::string pagePath = folder + "page";
    const int page = ::open(pagePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (page < 0) {
        ::close(sv[1]);
        return failure(pagePath);
    }
    ::unlink(pagePath.c_str());  // the descriptors keep it
    if (::ftruncate(page, protocol::kPageSize) != 0) {
        ::close(sv[1]);
        ::close(page);
        return failure(pagePath);
    }
    void* mapped =
        ::mmap(nullptr, protocol::kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, page, 0);
    if (mapped == MAP_FAILED) {
        ::close(sv[1]);
        ::close(page);
        return failure("mmap");
    }
    child->page_ = mapped;
    auto* shared = static_cast<volatile protocol::Page*>(mapped);
    shared->slot = -1;
    shared->row = -1;
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) {
        ::close(sv[1]);
        ::close(page);
        return failure("/dev/null");
    }
    const pid_t pid = ::fork();
    if (pid == 0) execChild(executable.c_str(), folder.c_str(), sv[1], page, devnull);
    const int forkErrno = errno;
    ::close(sv[1]);
    ::close(page);
    ::close(devnull);
    if (pid < 0) {
        errno = forkErrno;
        return failure("fork");
    }
    child->pid_ = pid;
    return child;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) kill();
    if (channel_ >= 0) ::close(channel_);
    if (page_) ::munmap(page_, protocol::kPageSize);
}

ChildProcess::Wait ChildProcess::receive(protocol::Request& out, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{channel_, POLLIN, 0};
        const int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Wait::Closed;
        if (n == 0) return Wait::Timeout;
        if ((p.revents & POLLIN) == 0) return Wait::Closed;
        // MSG_TRUNC: the length of the whole message, however long it was.
        const ssize_t got = ::recv(channel_, &out, sizeof out, MSG_TRUNC);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof out)) return Wait::Closed;
        return Wait::Message;
    }
}

bool ChildProcess::reply(const protocol::Reply& reply) {
    for (;;) {
        const ssize_t n = ::send(channel_, &reply, sizeof reply, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(sizeof reply);
    }
}

int ChildProcess::slot() const { return static_cast<volatile protocol::Page*>(page_)->slot; }
int ChildProcess::row() const { return static_cast<volatile protocol::Page*>(page_)->row; }

bool ChildProcess::reap(bool block) {
    if (ended_) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    ended_ = true;
    if (r == pid_ && WIFEXITED(status)) {
        exitStatus_ = WEXITSTATUS(status);
    } else if (r == pid_ && WIFSIGNALED(status)) {
        termSignal_ = WTERMSIG(status);
    }
    return true;
}

void ChildProcess::kill() {
    if (ended_ || pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    reap(true);
}

bool ChildProcess::waitEnd(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace flowtile::simulation
