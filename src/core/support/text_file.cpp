#include "core/support/text_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/support/codepage.h"

namespace flowtile::support {

namespace {

constexpr const char* kTempMark = ".tmp~";

// The file a save really replaces: a symbolic link is followed to its target
// (also one that does not exist yet), so the link stays a link.
std::string saveTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(target, ec);
        if (ec) return target;
        target =
            link.is_absolute()
                ? link.string()
                : (std::filesystem::path(target).parent_path() / link).lexically_normal().string();
    }
    return target;
}

// Temporary files "<target>.tmp~<pid>" left by a save that was killed: the
// process that wrote them is gone.
void removeStaleTemporaries(const std::string& target) {
    const std::filesystem::path t(target);
    const std::filesystem::path folder = t.has_parent_path() ? t.parent_path() : ".";
    const std::string prefix = t.filename().string() + kTempMark;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

}  // namespace

support::Status writeFileAtomic(const std::string& path, const std::string& bytes) {
    const auto failed = [&path](int err) {
        return support::Failure{path, 0, 0, systemErrorText(err)};
    };
    const std::string target = saveTarget(path);
    removeStaleTemporaries(target);
    const std::string tmp = target + kTempMark + std::to_string(::getpid());
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    if (existed) {
        // The saved file keeps the old one's owner (where permitted) and mode.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not the owner: the file becomes the saving user's, as any new file.
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            // A file system without modes keeps its default.
        }
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        std::remove(tmp.c_str());
        return failed(err);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        std::remove(tmp.c_str());
        return failed(saved ? saved : EIO);
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        std::remove(tmp.c_str());
        return failed(err);
    }
    return {};
}

support::Status writeTextFileAtomic(const std::string& path, const std::vector<std::string>& lines,
                                    bool crlf) {
    std::string bytes;
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    bytes.reserve(total);
    for (const auto& l : lines) {
        bytes += l;
        bytes += crlf ? "\r\n" : "\n";
    }
    return writeFileAtomic(path, bytes);
}

support::Expected<std::string> readFileBytes(const std::string& path, std::size_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return support::Failure{path, 0, 0, systemErrorText(errno)};
    std::string bytes;
    // Only what the file holds: its size (a hint; a file may grow or not
    // report one) sizes the buffer, the chunked read is what counts.
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(st.st_size) + 1, limit));
    char buf[65536];
    bool ok = true;
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buf, limit - bytes.size());
        const std::size_t n = std::fread(buf, 1, want, f);
        bytes.append(buf, n);
        if (n < want) {
            ok = !std::ferror(f);
            break;
        }
    }
    const int readError = errno;
    std::fclose(f);
    errno = readError;
    if (!ok) return support::Failure{path, 0, 0, systemErrorText(readError ? readError : EIO)};
    return bytes;
}

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        // The last line may have no LF; CRs closing it are its line end all the same.
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        size_t stop = end;
        while (stop > start && bytes[stop - 1] == '\r') --stop;
        lines.emplace_back(bytes, start, stop - start);
        start = end + 1;
    }
    return lines;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool folderExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace flowtile::support
