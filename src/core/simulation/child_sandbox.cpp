#include "core/simulation/child_sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "core/simulation/child_protocol.h"

namespace flowtile::simulation {

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "the simulator's sandbox knows x86-64 and AArch64"
#endif

constexpr std::uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr std::uint32_t kTrap = SECCOMP_RET_TRAP;
constexpr std::uint32_t kKill = SECCOMP_RET_KILL_PROCESS;
constexpr std::uint32_t errnoResult(int e) {
    return SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(e) & SECCOMP_RET_DATA);
}

constexpr std::uint32_t argLow(int n) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<size_t>(n));
}
constexpr std::uint32_t argHigh(int n) { return argLow(n) + 4; }

sock_filter stmt(std::uint16_t code, std::uint32_t k) { return BPF_STMT(code, k); }
sock_filter jump(std::uint16_t code, std::uint32_t k, std::uint8_t jt, std::uint8_t jf) {
    return BPF_JUMP(code, k, jt, jf);
}
sock_filter load(std::uint32_t offset) { return stmt(BPF_LD | BPF_W | BPF_ABS, offset); }
sock_filter ret(std::uint32_t what) { return stmt(BPF_RET | BPF_K, what); }

// A filter of blocks, one per system call: "if the number is N, decide by
// this block" - every block ends in a return, so the number stays loaded
// for the next test.
class Filter {
public:
    Filter() {
        f_.push_back(load(offsetof(seccomp_data, arch)));
        f_.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
        f_.push_back(ret(kKill));
        f_.push_back(load(offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
        // The x32 numbers of the same calls.
        f_.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
        f_.push_back(ret(kKill));
#endif
    }

    void call(long nr, const std::vector<sock_filter>& block) {
        f_.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0,
                          static_cast<std::uint8_t>(block.size())));
        base_ = f_.size();
        f_.insert(f_.end(), block.begin(), block.end());
    }
    void result(long nr, std::uint32_t what) { call(nr, {ret(what)}); }
    void allow(long nr) { result(nr, kAllow); }

    // Allowed when argument `arg` (its low 32 bits) is one of `values`.
    void allowArgIn(long nr, int arg, const std::vector<std::uint32_t>& values,
                    std::vector<size_t>* slots = nullptr) {
        std::vector<sock_filter> b{load(argLow(arg))};
        const size_t k = values.size();
        for (size_t i = 0; i < k; ++i)
            b.push_back(
                jump(BPF_JMP | BPF_JEQ | BPF_K, values[i], static_cast<std::uint8_t>(k - i), 0));
        b.push_back(ret(kTrap));
        b.push_back(ret(kAllow));
        call(nr, b);
        if (slots)
            for (size_t i = 0; i < k; ++i) slots->push_back(base_ + 1 + i);
    }

    // Allowed unless argument `arg` has any of `bits`.
    void allowWithout(long nr, int arg, std::uint32_t bits) {
        call(nr, {load(argLow(arg)), jump(BPF_JMP | BPF_JSET | BPF_K, bits, 1, 0), ret(kAllow),
                  ret(kTrap)});
    }

    std::vector<sock_filter> finish() {
        f_.push_back(ret(kTrap));
        return std::move(f_);
    }
    // Where the filter refuses: kTrap until the forked child knows whether
    // the simulator can hear the refusals itself.
    static std::vector<size_t> refusals(const std::vector<sock_filter>& f) {
        std::vector<size_t> at;
        for (size_t i = 0; i < f.size(); ++i)
            if (f[i].code == (BPF_RET | BPF_K) && f[i].k == kTrap) at.push_back(i);
        return at;
    }

private:
    std::vector<sock_filter> f_;
    size_t base_ = 0;
};

std::vector<sock_filter> buildFilter(std::vector<size_t>& pidSlots) {
    Filter f;
    f.allowArgIn(SYS_read, 0, {protocol::kChannelFd});
    f.allowArgIn(SYS_write, 0, {1, 2, protocol::kChannelFd});
    f.allow(SYS_close);
    f.allow(SYS_exit);
    f.allow(SYS_exit_group);
    f.allow(SYS_rt_sigreturn);
    f.allow(SYS_rt_sigprocmask);
    f.allow(SYS_rt_sigaction);
    f.allow(SYS_sigaltstack);
    // Memory, never executable: no code is made at run time.
    f.allow(SYS_brk);
    f.allow(SYS_munmap);
    f.allow(SYS_madvise);
    f.allow(SYS_mremap);
    f.allowWithout(SYS_mmap, 2, PROT_EXEC);
    f.allowWithout(SYS_mprotect, 2, PROT_EXEC);
    // The C library's start-up and clocks.
#ifdef SYS_arch_prctl
    f.allow(SYS_arch_prctl);
#endif
    f.allow(SYS_set_tid_address);
    f.allow(SYS_set_robust_list);
#ifdef SYS_rseq
    f.allow(SYS_rseq);
#endif
    f.allow(SYS_futex);
    f.allow(SYS_sched_yield);
    f.allow(SYS_getrandom);
    f.allow(SYS_clock_gettime);
    f.allow(SYS_gettimeofday);
    f.allow(SYS_getpid);
    f.allow(SYS_gettid);
    f.allow(SYS_getppid);
    // More filters only ever forbid more: the start-up's own forbids any exec.
    f.allowArgIn(SYS_seccomp, 0, {SECCOMP_SET_MODE_FILTER});
    // Its own limits, read only.
    f.call(SYS_prlimit64,
           {load(argLow(0)), jump(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 5), load(argLow(2)),
            jump(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 3), load(argHigh(2)),
            jump(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1), ret(kAllow), ret(kTrap)});
    // The start-up asks where the program lies and what its output is:
    // told nothing, quietly.
#ifdef SYS_readlink
    f.result(SYS_readlink, errnoResult(ENOENT));
#endif
    f.result(SYS_readlinkat, errnoResult(ENOENT));
    f.result(SYS_newfstatat, errnoResult(EBADF));
#ifdef SYS_fstat
    f.result(SYS_fstat, errnoResult(EBADF));
#endif
    // Signals to itself only (the pid is set in the forked child).
    f.allowArgIn(SYS_kill, 0, {0xFFFFFFFFu}, &pidSlots);
    f.allowArgIn(SYS_tgkill, 0, {0xFFFFFFFFu}, &pidSlots);
    // The one exec: the program's own descriptor, nothing by name.
    f.call(SYS_execveat,
           {load(argLow(0)), jump(BPF_JMP | BPF_JEQ | BPF_K, kExecutableFd, 0, 3), load(argLow(4)),
            jump(BPF_JMP | BPF_JEQ | BPF_K, AT_EMPTY_PATH, 0, 1), ret(kAllow), ret(kTrap)});
    return f.finish();
}

}  // namespace

support::Expected<ChildSandbox> ChildSandbox::prepare(const std::string& executable) {
    support::Confinement c;
    c.memoryBytes = std::uint64_t(256) << 20;
    c.cpuSeconds = 3600;
    c.noFiles = true;
    c.openFiles = kExecutableFd + 2;  // and the filter's listener, until the exec
    c.confineFiles = true;
    c.executePaths = {executable};
    auto prepared = support::prepareConfinement(c);
    if (!prepared) return prepared.failure();
    ChildSandbox s;
    s.confinement_ = std::move(*prepared);
    s.filter_ = buildFilter(s.pidSlots_);
    s.refusalSlots_ = Filter::refusals(s.filter_);
    return s;
}

bool ChildSandbox::confine() const { return confinement_.applyInChild(); }

void ChildSandbox::execute(char* const argv[], char* const envp[]) {
    const auto pid = static_cast<std::uint32_t>(::getpid());
    for (size_t i : pidSlots_) filter_[i].k = pid;
    sock_fprog prog{};
    prog.len = static_cast<unsigned short>(filter_.size());
    prog.filter = filter_.data();
    // Refusals go to the simulator, which reads which call it was whatever
    // the program did to its signals; a kernel without that raises SIGSYS.
    for (size_t i : refusalSlots_) filter_[i].k = SECCOMP_RET_USER_NOTIF;
    long listener =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog);
    if (listener < 0) {
        for (size_t i : refusalSlots_) filter_[i].k = kTrap;
        if (::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) != 0) return;
    }
    // The simulator takes its copy of the listener before the program runs.
    protocol::Request ready{};
    ready.op = protocol::SandboxReady;
    ready.a = static_cast<std::int32_t>(listener);
    if (::write(protocol::kChannelFd, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready))
        return;
    protocol::Reply go{};
    if (::read(protocol::kChannelFd, &go, sizeof go) != static_cast<ssize_t>(sizeof go)) return;
    if (listener >= 0) ::close(static_cast<int>(listener));
    ::syscall(SYS_execveat, kExecutableFd, "", argv, envp, AT_EMPTY_PATH);
}

}  // namespace flowtile::simulation
