/*
 * Prepares a process confinement in the parent, and a forked child then applies it.
 * prepareConfinement records up to six rlimits in a fixed array. When file confinement is asked
 * for and the kernel reports a Landlock ABI, it also creates a ruleset descriptor and adds one
 * path-beneath rule per listed path. applyInChild only walks that array and makes system calls, so
 * it allocates nothing between fork and exec. The object owns the ruleset descriptor: a move hands
 * it over, and the destructor closes it.
 */
#include "core/support/confine.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/support/codepage.h"
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstring>

namespace flowtile::support {

namespace {

#if defined(__linux__) && defined(SYS_landlock_create_ruleset)
// The kernel's file-confinement interface (linux/landlock.h), written out
// here so that older kernel headers build the same code.
constexpr std::uint64_t kExecute = 1u << 0, kWriteFile = 1u << 1, kReadFile = 1u << 2,
                        kReadDir = 1u << 3, kRemoveDir = 1u << 4, kRemoveFile = 1u << 5,
                        kMakeChar = 1u << 6, kMakeDir = 1u << 7, kMakeReg = 1u << 8,
                        kMakeSock = 1u << 9, kMakeFifo = 1u << 10, kMakeBlock = 1u << 11,
                        kMakeSym = 1u << 12, kRefer = 1u << 13, kTruncate = 1u << 14,
                        kIoctlDev = 1u << 15;
// Given with no attributes, this flag makes create_ruleset return the highest supported ABI
// version instead of a ruleset.
constexpr std::uint32_t kCreateRulesetVersion = 1u << 0;
constexpr int kRulePathBeneath = 1;

struct RulesetAttr {
    std::uint64_t handledAccessFs;
};
// Packed to match the kernel's layout, which has no padding between the 64-bit rights and the
// 32-bit descriptor.
struct PathBeneathAttr {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
} __attribute__((packed));

int landlockAbi() {
    // The probe runs once per process; a negative result (Landlock absent or disabled) counts as
    // ABI 0.
    static const int abi = [] {
        const long v = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
        return v < 0 ? 0 : static_cast<int>(v);
    }();
    return abi;
}

// Every right the kernel's version knows: what it does not handle, it allows.
std::uint64_t handledRights(int abi) {
    // Rights added by later ABIs are included only from those versions, because the kernel rejects
    // a ruleset that handles bits it does not know.
    std::uint64_t r = kExecute | kWriteFile | kReadFile | kReadDir | kRemoveDir | kRemoveFile |
                      kMakeChar | kMakeDir | kMakeReg | kMakeSock | kMakeFifo | kMakeBlock |
                      kMakeSym;
    if (abi >= 2) r |= kRefer;
    if (abi >= 3) r |= kTruncate;
    if (abi >= 5) r |= kIoctlDev;
    return r;
}

// These rights apply to a file itself; directory rights such as ReadDir or MakeReg cannot be
// granted on a plain file.
constexpr std::uint64_t kFileRights = kExecute | kWriteFile | kReadFile | kTruncate | kIoctlDev;

Failure pathFailure(const std::string& path, int err) {
    return Failure{path, 0, 0, systemErrorText(err)};
}

// Adds `path` with `rights` (only the file rights when it is not a folder).
Status addRule(int ruleset, const std::string& path, std::uint64_t rights, std::uint64_t handled) {
    // O_PATH names the file without opening it for reading, which is enough for fstat and for the
    // rule's parent descriptor.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return pathFailure(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return pathFailure(path, err);
    }
    PathBeneathAttr attr{};
    // The rights are masked to those this ABI handles, and for a plain file to the file rights.
    // For example, the write set on a file keeps Execute, WriteFile and ReadFile, plus Truncate
    // from ABI 3.
    attr.allowedAccess = rights & handled & (S_ISDIR(st.st_mode) ? ~0ull : kFileRights);
    attr.parentFd = fd;
    const long r = ::syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &attr, 0);
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    if (r != 0) return pathFailure(path, err);
    return {};
}
#endif

}  // namespace

bool kernelConfinesFiles() {
#if defined(__linux__) && defined(SYS_landlock_create_ruleset)
    return landlockAbi() > 0;
#else
    return false;
#endif
}

PreparedConfinement::~PreparedConfinement() {
    if (rulesetFd_ >= 0) ::close(rulesetFd_);
}

// The default member initialisers set rulesetFd_ to -1 first, so the move assignment below closes
// nothing.
PreparedConfinement::PreparedConfinement(PreparedConfinement&& other) noexcept {
    *this = std::move(other);
}

PreparedConfinement& PreparedConfinement::operator=(PreparedConfinement&& other) noexcept {
    if (this != &other) {
        if (rulesetFd_ >= 0) ::close(rulesetFd_);
        // memcpy copies the whole array; only the first limitCount_ entries are ever read.
        std::memcpy(limits_, other.limits_, sizeof limits_);
        limitCount_ = other.limitCount_;
        rulesetFd_ = other.rulesetFd_;
        // The source gives up its descriptor, so only one destructor closes it.
        other.rulesetFd_ = -1;
        other.limitCount_ = 0;
    }
    return *this;
}

bool PreparedConfinement::applyInChild() const {
    for (int i = 0; i < limitCount_; ++i) {
        struct rlimit r {};
        // Soft and hard limits are set to the same value, so the child cannot raise them
        // afterwards.
        r.rlim_cur = static_cast<rlim_t>(limits_[i].value);
        r.rlim_max = static_cast<rlim_t>(limits_[i].value);
        if (::setrlimit(limits_[i].resource, &r) != 0) return false;
    }
#ifdef __linux__
    // An unprivileged process may call landlock_restrict_self only with no-new-privileges set,
    // which must therefore come first. It also keeps an exec'd set-user-ID program from gaining
    // privileges.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
#if defined(SYS_landlock_restrict_self)
    // A descriptor of -1 means no file rules were prepared, so only the limits apply.
    if (rulesetFd_ >= 0 && ::syscall(SYS_landlock_restrict_self, rulesetFd_, 0) != 0) return false;
#endif
#endif
    return true;
}

Expected<PreparedConfinement> prepareConfinement(const Confinement& c) {
    PreparedConfinement p;
    // Each Confinement field adds at most one entry, and the core limit adds one more, so six
    // slots are enough.
    auto limit = [&p](int resource, std::uint64_t value) {
        p.limits_[p.limitCount_++] = {resource, value};
    };
    if (c.memoryBytes > 0) limit(RLIMIT_AS, c.memoryBytes);
    if (c.cpuSeconds > 0) limit(RLIMIT_CPU, static_cast<std::uint64_t>(c.cpuSeconds));
    // With noFiles, a zero fileBytes becomes a limit of 0, so the child cannot write any file
    // data; without noFiles, zero leaves the limit as it is.
    if (c.fileBytes > 0 || c.noFiles) limit(RLIMIT_FSIZE, c.fileBytes);
    if (c.stackBytes > 0) limit(RLIMIT_STACK, c.stackBytes);
    if (c.openFiles > 0) limit(RLIMIT_NOFILE, static_cast<std::uint64_t>(c.openFiles));
    // Core dumps are turned off in every case.
    limit(RLIMIT_CORE, 0);
#if defined(__linux__) && defined(SYS_landlock_create_ruleset)
    const int abi = landlockAbi();
    // When no file rules are wanted or the kernel cannot confine files, only the limits are
    // returned, and confinesFiles() stays false.
    if (!c.confineFiles || abi <= 0) return p;
    const std::uint64_t handled = handledRights(abi);
    RulesetAttr attr{handled};
    const long fd = ::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0);
    if (fd < 0) return p;  // as if the kernel could not: the caller decides
    // Above the descriptors a forked child moves into place (0 .. 9).
    p.rulesetFd_ = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 10);
    ::close(static_cast<int>(fd));
    // The Failure names no file, since this step uses no path.
    if (p.rulesetFd_ < 0) return Failure{{}, 0, 0, systemErrorText(errno)};
    // A read path also lets the child run files beneath it.
    const std::uint64_t read = kExecute | kReadFile | kReadDir;
    const std::uint64_t write = read | kWriteFile | kRemoveDir | kRemoveFile | kMakeDir | kMakeReg |
                                kMakeSym | kRefer | kTruncate;
    // The first path that cannot be opened or added ends preparation with its failure; p is then
    // destroyed, which closes the ruleset.
    for (const auto& path : c.readPaths)
        if (Status s = addRule(p.rulesetFd_, path, read, handled); !s) return s.failure();
    for (const auto& path : c.writePaths)
        if (Status s = addRule(p.rulesetFd_, path, write, handled); !s) return s.failure();
    for (const auto& path : c.executePaths)
        if (Status s = addRule(p.rulesetFd_, path, kExecute | kReadFile, handled); !s)
            return s.failure();
#endif
    return p;
}

}  // namespace flowtile::support
