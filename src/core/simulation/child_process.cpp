#include "core/simulation/child_process.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/support/codepage.h"
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/simulation/child_sandbox.h"

namespace flowtile::simulation {

namespace {

constexpr int kReadyMs = 2000;  // for the forked child to set up its sandbox

support::Failure failure(const std::string& what) {
    return support::Failure{{}, 0, 0, what + ": " + support::systemErrorText(errno)};
}

// In the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void execChild(ChildSandbox& sandbox, const char* path, const char* folder,
                            int channel, int page, int devnull, int executable) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
#endif
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Out of the way of 3, 4 and 5 first, whichever numbers they have now.
    const int c = ::fcntl(channel, F_DUPFD, 10);
    const int p = ::fcntl(page, F_DUPFD, 10);
    const int e = ::fcntl(executable, F_DUPFD_CLOEXEC, 10);
    if (c < 0 || p < 0 || e < 0 || ::dup2(devnull, 0) < 0 || ::dup2(devnull, 1) < 0 ||
        ::dup2(devnull, 2) < 0 || ::dup2(c, protocol::kChannelFd) < 0 ||
        ::dup2(p, protocol::kPageFd) < 0 || ::dup3(e, kExecutableFd, O_CLOEXEC) < 0)
        ::_exit(127);
    if (::chdir(folder) != 0) ::_exit(127);
    // The limits and file rules, while their rule set's descriptor is open.
    if (!sandbox.confine()) ::_exit(protocol::kExitSetup);
#if defined(__linux__) && defined(SYS_close_range)
    if (::syscall(SYS_close_range, kExecutableFd + 1, ~0u, 0) != 0)
#endif
    {
        for (int fd = kExecutableFd + 1; fd < 65536; ++fd) ::close(fd);
    }
    char* const argv[] = {const_cast<char*>(path), nullptr};
    char* const envp[] = {nullptr};
    sandbox.execute(argv, envp);
    ::_exit(protocol::kExitSetup);
}

}  // namespace

support::Expected<std::unique_ptr<ChildProcess>> ChildProcess::start(const std::string& executable,
                                                                     const std::string& folder) {
    auto sandbox = ChildSandbox::prepare(executable);
    if (!sandbox) return sandbox.failure();
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    const int exe = ::open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    if (exe < 0) return failure(executable);
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        ::close(exe);
        return failure("socketpair");
    }
    // Our end never blocks: every exchange with the child has a deadline.
    ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    child->channel_ = sv[0];
    const std::string pagePath = folder + "page";
    const int page = ::open(pagePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (page < 0) {
        ::close(sv[1]);
        ::close(exe);
        return failure(pagePath);
    }
    ::unlink(pagePath.c_str());  // the descriptors keep it
    if (::ftruncate(page, protocol::kPageSize) != 0) {
        ::close(sv[1]);
        ::close(exe);
        ::close(page);
        return failure(pagePath);
    }
    void* mapped =
        ::mmap(nullptr, protocol::kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, page, 0);
    if (mapped == MAP_FAILED) {
        ::close(sv[1]);
        ::close(exe);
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
        ::close(exe);
        ::close(page);
        return failure("/dev/null");
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(*sandbox, executable.c_str(), folder.c_str(), sv[1], page, devnull, exe);
    const int forkErrno = errno;
    ::close(exe);
    ::close(sv[1]);
    ::close(page);
    ::close(devnull);
    if (pid < 0) {
        errno = forkErrno;
        return failure("fork");
    }
    child->pid_ = pid;
    child->takeListener();
    return child;
}

// Our own code in the forked child says when its filter is in place and
// where the filter's listener is; we take a copy, then let it execute the
// program. A child that says nothing ended (the simulator finds out how).
void ChildProcess::takeListener() {
    protocol::Request ready{};
    if (receiveSetup(ready, kReadyMs) != Wait::Message || ready.op != protocol::SandboxReady) {
        kill();
        return;
    }
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_getfd)
    if (ready.a >= 0) {
        const long pidfd = ::syscall(SYS_pidfd_open, pid_, 0);
        if (pidfd >= 0) {
            const long fd = ::syscall(SYS_pidfd_getfd, static_cast<int>(pidfd), ready.a, 0);
            if (fd >= 0) {
                listener_ = static_cast<int>(fd);
                ::fcntl(listener_, F_SETFD, FD_CLOEXEC);
            }
            ::close(static_cast<int>(pidfd));
        }
    }
#endif
    const protocol::Reply go{};
    if (::send(channel_, &go, sizeof go, MSG_NOSIGNAL | MSG_DONTWAIT) != sizeof go) kill();
}

int ChildProcess::refusedCall() {
#ifdef SECCOMP_IOCTL_NOTIF_RECV
    seccomp_notif n{};
    if (listener_ >= 0 && ::ioctl(listener_, SECCOMP_IOCTL_NOTIF_RECV, &n) == 0)
        return static_cast<int>(n.data.nr);
#endif
    return -1;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !ended_) kill();
    if (channel_ >= 0) ::close(channel_);
    if (listener_ >= 0) ::close(listener_);
    if (page_) ::munmap(page_, protocol::kPageSize);
}

namespace {

// Looking at the page before sleeping: spinning a moment, then giving the
// processor up (a child on the same processor then runs at once), for up to
// a time that adapts - it grows while looking finds the request and shrinks
// when we had to sleep anyway, so a busy machine is not burnt.
constexpr auto kSpinMax = std::chrono::microseconds(50);
constexpr auto kSpinQuiet = std::chrono::microseconds(2);

void relax() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

std::uint32_t load(volatile std::uint32_t& v) { return __atomic_load_n(&v, __ATOMIC_ACQUIRE); }
void store(volatile std::uint32_t& v, std::uint32_t x) {
    __atomic_store_n(&v, x, __ATOMIC_RELEASE);
}

}  // namespace

bool ChildProcess::takeRequest(protocol::Request& out) {
    volatile protocol::Page& p = sharedPage();
    const std::uint32_t seq = load(p.reqSeq);
    if (seq == lastRequest_) return false;
    lastRequest_ = seq;
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    // One copy, then only the copy is looked at: the child may write on.
    std::memcpy(&out, const_cast<const protocol::Request*>(&p.req), sizeof out);
    return true;
}

ChildProcess::Wait ChildProcess::receive(protocol::Request& out, int timeoutMs, int wakeFd) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    volatile protocol::Page& page = sharedPage();
    // The child answers within microseconds while it runs rows: looking at
    // the page a moment costs less than sleeping and being woken.
    for (int i = 0;; ++i) {
        if (takeRequest(out)) {
            spin_ = std::min<std::chrono::nanoseconds>(kSpinMax, spin_ * 2 + kSpinQuiet);
            return Wait::Message;
        }
        if ((i & 15) != 15) {
            relax();
            continue;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= spin_) break;
        if (waited >= kSpinQuiet) ::sched_yield();
    }
    spin_ = std::max<std::chrono::nanoseconds>(kSpinQuiet, spin_ / 2);
    for (;;) {
        store(page.simAsleep, 1);
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
        if (takeRequest(out)) {
            store(page.simAsleep, 0);
            return Wait::Message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p[3] = {{channel_, POLLIN, 0}, {listener_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(p, 3, left > 0 ? static_cast<int>(left) : 0);
        store(page.simAsleep, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Wait::Closed;
        // The child's messages first: they came before a call it waits in.
        if (takeRequest(out)) return Wait::Message;
        if ((p[1].revents & POLLIN) != 0) return Wait::Refused;
        if ((p[2].revents & POLLIN) != 0) return Wait::Woken;
        if (n == 0) return Wait::Timeout;
        // Rings: only "look at the page"; none at all: the child is gone.
        bool rang = false;
        char ring[64];
        for (;;) {
            const ssize_t got = ::recv(channel_, ring, sizeof ring, MSG_DONTWAIT);
            if (got > 0) {
                rang = true;
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got == 0 && !rang) {
                if (takeRequest(out)) return Wait::Message;
                return Wait::Closed;
            }
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return Wait::Timeout;
    }
}

void ChildProcess::reply(const protocol::Reply& reply) {
    volatile protocol::Page& page = sharedPage();
    std::memcpy(const_cast<protocol::Reply*>(&page.rep), &reply, sizeof reply);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    store(page.repSeq, lastRequest_);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (load(page.childAsleep) != 0)
        ::syscall(SYS_futex, const_cast<std::uint32_t*>(&page.repSeq), FUTEX_WAKE, 1, nullptr,
                  nullptr, 0);
}

// Before the program runs, our own code in the forked child speaks on the
// channel itself.
ChildProcess::Wait ChildProcess::receiveSetup(protocol::Request& out, int timeoutMs) {
    pollfd p{channel_, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return Wait::Timeout;
    if (n < 0 || (p.revents & POLLIN) == 0) return Wait::Closed;
    const ssize_t got = ::recv(channel_, &out, sizeof out, MSG_TRUNC | MSG_DONTWAIT);
    return got == static_cast<ssize_t>(sizeof out) ? Wait::Message : Wait::Closed;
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

void ChildProcess::suspend(bool stop) {
    if (!ended_ && pid_ > 0) ::kill(pid_, stop ? SIGSTOP : SIGCONT);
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
