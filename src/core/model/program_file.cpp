#include "core/model/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/model/io_config.h"
#include "core/model/program.h"
#include "core/model/program_store.h"
#include "core/support/codepage.h"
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

bool isControlByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Program text never holds control bytes other than tabs (Shift-JIS trail
// bytes are all above 0x3F), so such a line is binary data.
bool hasControlBytes(const std::string& line) {
    return std::any_of(line.begin(), line.end(),
                       [](char ch) { return isControlByte(static_cast<unsigned char>(ch)); });
}

// A line of nothing but control bytes and blanks (a form feed between pages,
// an end-of-file byte): no content, skipped.
bool isBlankControlLine(const std::string& line) {
    return !line.empty() && hasControlBytes(line) &&
           std::all_of(line.begin(), line.end(), [](char ch) {
               const auto c = static_cast<unsigned char>(ch);
               return isControlByte(c) || c == ' ' || c == '\t';
           });
}

// Why a line cannot be read (written or read), or nullptr.
const char* unreadableReason(const std::string& line) {
    if (line.size() > kMaxFileLineBytes) return "the line is longer than 511 bytes";
    if (hasControlBytes(line)) return "the line holds control bytes";
    return nullptr;
}

bool startsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// Parses one line after the title; the reason for a malformed recognised
// line, else nullptr. Unrecognised lines are skipped (`keep` false).
const char* parseLine(const std::string& line, FileLine& out, bool& keep, bool& shortened) {
    keep = true;
    shortened = false;
    if (startsWith(line, "CN")) {
        out.kind = FileLine::ConnectorName;
        if (!numberAt(line, 3, 2, out.a) || line[2] == '-' || line[2] == '+') {
            return "the connector number is not a number";
        }
        if (line.size() > 5) out.text = line.substr(5);
        return nullptr;
    }
    if (startsWith(line, "ARMuse")) {
        out.kind = FileLine::ArmUse;
        return nullptr;
    }
    if (startsWith(line, "ARM_CN")) {
        out.kind = FileLine::ArmConnectors;
        if (!numberAt(line, 8, 6, out.a) || !numberAt(line, 15, 6, out.b)) {
            return "an ARM_CN value is not a number";
        }
        return nullptr;
    }
    if (startsWith(line, "[")) {
        out.kind = FileLine::Row;
        out.firstSetupForm = startsWith(line, "[0000]");
        if (!numberAt(line, 12, 2, out.a)) return "sno is not a number";
        if (!numberAt(line, 19, 2, out.b)) return "cno is not a number";
        if (!numberAt(line, 26, 6, out.values[0])) return "val1 is not a number";
        if (!numberAt(line, 33, 6, out.values[1])) return "val2 is not a number";
        if (line.size() > 49 && line[45] == ',') {
            if (!numberAt(line, 40, 6, out.values[2])) return "val3 is not a number";
            out.text = line.substr(50);
        } else if (line.size() > 42 && line[38] == ',') {
            // The older layout without val3 holds 7 more comment bytes than a
            // row line of the current layout: keep what can be written back.
            out.text = line.substr(43);
            if (out.text.size() > kMaxRowTextBytes) {
                out.text = cutToBytes(out.text, kMaxRowTextBytes);
                shortened = true;
            }
        }
        return nullptr;
    }
    keep = false;
    return nullptr;
}

// Reads the title line and at most kMaxFileLines further lines. Nothing past
// them is ever needed, so the read stops early: if those lines are not all
// within the bytes read, one of them is too long, which the length check
// reports. The failure says why a file cannot be read at all.
support::Expected<std::string> readHead(const std::string& path) {
    constexpr size_t kLimit = (kMaxFileLines + 1) * (kMaxFileLineBytes + 3);
    support::Expected<std::string> bytes = support::readFileBytes(path, kLimit);
    if (!bytes) {
        return support::Failure{path, 0, 0,
                                errno == ENOENT   ? "no such file"
                                : errno == EISDIR ? "it is a folder"
                                                  : support::systemErrorText(errno)};
    }
    // An end-of-file byte closing the whole file is no content.
    if (bytes->size() < kLimit && !bytes->empty() && bytes->back() == '\x1a') bytes->pop_back();
    return bytes;
}

// Parses the whole file; a failure names the 1-based line (0 when the file
// cannot be read) and the reason.
support::Expected<ParsedProgramFile> parseFile(const std::string& path) {
    const support::Expected<std::string> bytes = readHead(path);
    if (!bytes) return bytes.failure();
    ParsedProgramFile parsed;
    const std::vector<std::string> lines = support::splitLines(*bytes);
    const size_t used = std::min(lines.size(), static_cast<size_t>(kMaxFileLines + 1));
    parsed.lines.reserve(used);
    for (size_t i = 0; i < used; ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (i > 0 && isBlankControlLine(line)) continue;
        if (const char* why = unreadableReason(line)) {
            // A title of control bytes only (say a lone end-of-file byte) is
            // an empty title.
            if (!(i == 0 && isBlankControlLine(line) && line.size() <= kMaxFileLineBytes)) {
                return support::Failure{path, number, 0, why};
            }
        }
        if (i == 0) {
            if (!isBlankControlLine(line)) parsed.title = line;
            continue;
        }
        FileLine fl{};
        bool keep = false;
        bool shortened = false;
        if (const char* why = parseLine(line, fl, keep, shortened)) {
            return support::Failure{path, number, 0, why};
        }
        if (shortened) {
            int row = 0;
            numberAt(line, 2, 4, row);
            parsed.shortenedRows.push_back(row);
        }
        if (keep) parsed.lines.push_back(std::move(fl));
    }
    return parsed;
}

// "%06d" of v reads back as v; "%02d" of a kind likewise.
bool fitsField(int v) { return v >= kMinFieldValue && v <= kMaxFieldValue; }
bool fitsKind(int v) { return v >= kMinKindValue && v <= kMaxKindValue; }

// The reason a row line would not read back as written, or empty.
std::string rowFault(int sno, int cno, const std::array<int, 3>& values, const std::string& cmt) {
    if (!fitsKind(sno)) return "sno " + std::to_string(sno) + " does not fit its field";
    if (!fitsKind(cno)) return "cno " + std::to_string(cno) + " does not fit its field";
    for (size_t i = 0; i < values.size(); ++i) {
        if (!fitsField(values[i])) {
            return "val" + std::to_string(i + 1) + " " + std::to_string(values[i]) +
                   " does not fit its six-character field (-99999 to 999999)";
        }
    }
    if (cmt.size() > kMaxRowTextBytes) {
        return "the comment is " + std::to_string(cmt.size()) + " bytes long, a row holds " +
               std::to_string(kMaxRowTextBytes);
    }
    if (hasControlBytes(cmt)) return "the comment holds control bytes";
    return {};
}

}  // namespace

std::string mainWindowCaption(const std::string& applicationTitle) {
    return applicationTitle + "  [ " + kVersionText + " ]";
}

std::string completeProgramName(const std::string& userFolder, const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) {
        return fileNamePart(fileName).find('.') != std::string::npos ? fileName : std::string();
    }
    // A bare name (a sub-program named by a call row) stays in the user
    // folder, whatever dots it holds.
    if (fileName.find("..") != std::string::npos) return {};
    std::string folder = userFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const bool hasFwt =
        fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".Fwt") == 0;
    return folder + fileName + (hasFwt ? "" : ".Fwt");
}

support::Expected<ParsedProgramFile> parseProgramFile(const std::string& path) {
    return parseFile(path);
}

std::string cutToBytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (i + len > bytes) break;
        i += len;
    }
    return text.substr(0, i);
}

support::Status checkWritable(const Program& p, const IoConfig& io) {
    const int connectors = std::min(io.connectorCount, kMaxConnectors);
    const int setupLine = 1 + (io.boardArm ? 2 : 0) + connectors + 1;
    const std::string setupFault =
        rowFault(IoSetup, io.setupCellKind,
                 {io.setupValues[0], io.setupValues[1], io.setupValues[2]}, io.setupComment);
    if (!setupFault.empty()) {
        return support::Failure{{}, setupLine, 0, "the I/O set-up line: " + setupFault};
    }
    for (int r = 0; r < p.count(); ++r) {
        const FLOWTILE& rec = p.items[static_cast<size_t>(r)];
        const std::string fault =
            rowFault(rec.sno, rec.cno, {rec.val1, rec.val2, rec.val3}, rec.cmt);
        if (!fault.empty()) {
            return support::Failure{
                {}, setupLine + r + 1, 0, "row " + std::to_string(r + 1) + ": " + fault};
        }
    }
    return {};
}

std::vector<std::string> programFileLines(const Program& p, const IoConfig& io,
                                          const std::string& caption,
                                          const std::string& applicationTitle) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(p.count()) + kMaxConnectors + 4);
    lines.push_back("Title:" + caption + " " + mainWindowCaption(applicationTitle));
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
        if (const char* why = unreadableReason(lines[i])) {
            return support::Failure{path, static_cast<int>(i) + 1, 0, why};
        }
    }
    if (path.empty()) return support::Failure{path, 0, 0, "no file name"};
    if (isReadOnlyFile(path)) return support::Failure{path, 0, 0, "the file is read-only"};
    return support::writeTextFileAtomic(path, lines, true);
}

}  // namespace flowtile::model
