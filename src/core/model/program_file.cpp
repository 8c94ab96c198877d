#include "core/model/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/model/io_config.h"
#include "core/model/program.h"
#include "core/model/program_store.h"
#include "core/support/text_file.h"

namespace flowtile::model {

namespace {

std::string setupOrRowLine(int number, int sno, int cno, int v1, int v2, int v3,
                           const std::string& cmt) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%04d]:sno:%02d,cno:%02d,val:%06d-%06d-%06d,cmt:", number, sno,
                  cno, v1, v2, v3);
    std::string line(buf);
    line += cmt;
    return line;
}

// A save onto a file without write permission fails, as a user of a desktop
// tool expects, even though renaming over it would be allowed.
bool isReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// ---- reading ------------------------------------------------------------------

// A decimal number with an optional sign filling the field at 1-based
// position `pos` (as much of it as the line holds).
bool numberAt(const std::string& line, size_t pos, size_t len, int& out) {
    if (pos == 0 || pos - 1 >= line.size()) return false;
    const std::string_view f(line.data() + pos - 1, std::min(len, line.size() - (pos - 1)));
    size_t i = 0;
    bool negative = false;
    if (f[0] == '-' || f[0] == '+') {
        negative = f[0] == '-';
        i = 1;
    }
    if (i >= f.size()) return false;
    int v = 0;
    for (; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') return false;
        v = v * 10 + (f[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

// Program text never holds control bytes other than tabs (Shift-JIS trail
// bytes are all above 0x3F), so such a line is binary data.
bool hasControlBytes(const std::string& line) {
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    }
    return false;
}

bool isReadableLine(const std::string& line) {
    return line.size() <= kMaxFileLineBytes && !hasControlBytes(line);
}

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// Parses one line after the title; false for a malformed recognised line.
// Unrecognised lines are skipped (`keep` false).
bool parseLine(const std::string& line, FileLine& out, bool& keep) {
    keep = true;
    if (startsWith(line, "CN")) {
        out.kind = FileLine::ConnectorName;
        if (!numberAt(line, 3, 2, out.a) || line[2] == '-' || line[2] == '+') return false;
        if (line.size() > 5) out.text = line.substr(5);
        return true;
    }
    if (startsWith(line, "ARMuse")) {
        out.kind = FileLine::ArmUse;
        return true;
    }
    if (startsWith(line, "ARM_CN")) {
        out.kind = FileLine::ArmConnectors;
        return numberAt(line, 8, 6, out.a) && numberAt(line, 15, 6, out.b);
    }
    if (startsWith(line, "[")) {
        out.kind = FileLine::Row;
        out.firstSetupForm = startsWith(line, "[0000]");
        if (!numberAt(line, 12, 2, out.a) || !numberAt(line, 19, 2, out.b) ||
            !numberAt(line, 26, 6, out.values[0]) || !numberAt(line, 33, 6, out.values[1])) {
            return false;
        }
        if (line.size() > 49 && line[45] == ',') {
            if (!numberAt(line, 40, 6, out.values[2])) return false;
            out.text = line.substr(50);
        } else if (line.size() > 42 && line[38] == ',') {
            out.text = line.substr(43);  // the older layout without val3
        }
        return true;
    }
    keep = false;
    return true;
}

// Reads the title line and at most kMaxFileLines further lines. Nothing past
// them is ever needed, so the read stops early: if those lines are not all
// within the bytes read, one of them is too long, which the length check
// reports.
bool readHead(const std::string& path, std::string& bytes) {
    constexpr size_t kLimit = (kMaxFileLines + 1) * (kMaxFileLineBytes + 2);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.assign(kLimit, '\0');
    const size_t n = std::fread(bytes.data(), 1, kLimit, f);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    bytes.resize(n);
    return ok;
}

// Parses the whole file; on failure `badLine` is the 1-based line number
// (0 when the file cannot be read).
bool parseFile(const std::string& path, ParsedProgramFile& parsed, int& badLine) {
    badLine = 0;
    std::string bytes;
    if (!readHead(path, bytes)) return false;
    const std::vector<std::string> lines = app::splitLines(bytes);
    const size_t used = std::min(lines.size(), static_cast<size_t>(kMaxFileLines + 1));
    parsed.lines.reserve(used);
    for (size_t i = 0; i < used; ++i) {
        const std::string& line = lines[i];
        if (!isReadableLine(line)) {
            badLine = static_cast<int>(i) + 1;
            return false;
        }
        if (i == 0) {
            parsed.title = line;
            continue;
        }
        FileLine fl{};
        bool keep = false;
        if (!parseLine(line, fl, keep)) {
            badLine = static_cast<int>(i) + 1;
            return false;
        }
        if (keep) parsed.lines.push_back(std::move(fl));
    }
    return true;
}

}  // namespace

std::string mainWindowCaption() {
    return std::string(kApplicationTitle) + "  [ " + kVersionText + " ]";
}

std::string completeProgramName(const std::string& userFolder, const std::string& fileName) {
    if (fileNamePart(fileName).find('.') != std::string::npos) return fileName;
    // A bare name (a sub-program named by a call row) stays in the user folder.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        fileName.find("..") != std::string::npos) {
        return {};
    }
    std::string folder = userFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + fileName + ".Fwt";
}

support::Expected<ParsedProgramFile> parseProgramFile(const std::string& path) {
    ParsedProgramFile parsed;
    int badLine = 0;
    if (!parseFile(path, parsed, badLine)) {
        return support::Failure{path, badLine, 0,
                                badLine > 0 ? "a line the reader cannot take" : "cannot be read"};
    }
    return parsed;
}

std::vector<std::string> programFileLines(const Program& p, const IoConfig& io,
                                          const std::string& caption) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(p.count()) + kMaxConnectors + 4);
    lines.push_back("Title:" + caption + " " + mainWindowCaption());
    if (io.boardArm) lines.emplace_back("ARMuse");
    const int connectors = std::min(io.connectorCount, kMaxConnectors);
    for (int i = 0; i < connectors; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "CN%02d:", i + 1);
        lines.push_back(buf + io.name[static_cast<size_t>(i)]);
    }
    if (io.boardArm) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s:%06d-%06d", "ARM_CN", io.setupValues[3],
                      io.setupValues[4]);
        lines.emplace_back(buf);
    }
    lines.push_back(setupOrRowLine(0, IoSetup, io.setupCellKind, io.setupValues[0],
                                   io.setupValues[1], io.setupValues[2], io.setupComment));
    for (int r = 0; r < p.count(); ++r) {
        const FLOWTILE& rec = p.items[static_cast<size_t>(r)];
        lines.push_back(
            setupOrRowLine(r + 1, rec.sno, rec.cno, rec.val1, rec.val2, rec.val3, rec.cmt));
    }
    return lines;
}

support::Status writeProgramFile(const std::string& path, const std::vector<std::string>& lines) {
    // Never write a file that could not be read back.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isReadableLine(lines[i])) {
            return support::Failure{path, static_cast<int>(i) + 1, 0,
                                    "a line the reader would refuse"};
        }
    }
    if (path.empty()) return support::Failure{path, 0, 0, "no file name"};
    if (isReadOnlyFile(path)) return support::Failure{path, 0, 0, "the file is read-only"};
    if (!app::writeTextFileAtomic(path, lines, true)) {
        return support::Failure{path, 0, 0, "cannot be written"};
    }
    return {};
}

}  // namespace flowtile::model
