#include "model/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/text_file.h"
#include "editor/captions.h"

namespace flowtile::model {

namespace {

constexpr const char* kCantOpen = "Can't Open ... ";
constexpr const char* kCantSave = "Can't Save ... ";
// Rows read between two calls of the event pump: often enough to keep the
// window alive, rarely enough that a 1000-row file stays fast.
constexpr int kRowsPerDispatch = 64;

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

struct FileLine {
    enum Kind { ConnectorName, ArmUse, ArmConnectors, Row } kind;
    int a = 0;  // connector number; armCnA; sno
    int b = 0;  // armCnB; cno
    std::array<int, 3> values{};
    bool firstSetupForm = true;  // a row line beginning with "[0000]"
    std::string text;            // connector name or comment
};

struct ParsedFile {
    std::string title;
    std::vector<FileLine> lines;
};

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
bool parseFile(const std::string& path, ParsedFile& parsed, int& badLine) {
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

// Message number of the product warning for a title line, 0 for none.
int productWarning(const std::string& title) {
    if (title.find("KS5X") != std::string::npos) return 0;
    if (title.find("KS5-UP") != std::string::npos) return 138;
    if (title.find("KS5") != std::string::npos) return 139;
    if (title.find("RV4") != std::string::npos) return 140;
    return 0;
}

bool pinsLcdOff(ProductProfile profile) {
    return profile == ProfilePelta || profile == ProfileKS5X;
}

void applyRowLine(app::AppContext& ctx, int slot, const FileLine& line) {
    IoConfig& io = ctx.io;
    Program& p = ctx.store.at(slot);
    const int sno = line.a;
    const int cno = line.b;
    if (sno == IoSetup) {
        io.setupCellKind = cno;
        io.setupComment = line.text;
        io.setupValues[0] = line.values[0];
        io.setupValues[1] = line.values[1];
        io.setupValues[2] = line.values[2];
        io.decodeSetup(ctx.store.currentProgram, cno, io.setupValues);
        if (line.values[0] != kStandardVal1 || line.values[1] != kStandardVal2) {
            ctx.palette.setupOption = true;
        } else if (ctx.settings.SetupDef == 1) {
            ctx.palette.setupOption = false;
        }
        // An older file is saved again in the current layout.
        if (!line.firstSetupForm) ctx.store.setModified(slot, true);
    } else if (sno == BlockEnd) {
        appendRow(p, BlockEnd, cno);
    } else if (sno == Else || sno == Continue || sno == Break) {
        appendRow(p, sno, cell::None);
    } else if (appendRow(p, sno, cno)) {
        FLOWTILE& rec = p.items.back();
        rec.val1 = line.values[0];
        rec.val2 = line.values[1];
        rec.val3 = line.values[2];
        rec.cmt = line.text;
        editor::refreshCaption(ctx, slot, p.count() - 1);
    }

    // Commands in use make the palette offer them.
    switch (sno) {
        case Pwm:
            io.use6chMcb = true;
            io.advanced = true;
            break;
        case Continue:
        case SubProg:
        case Code:
            io.advanced = true;
            break;
        case Servo:
            io.hasServo = true;
            break;
        case Lcd:
            io.useLcd = true;
            if (pinsLcdOff(ctx.profile)) io.advanced = true;
            break;
        default:
            break;
    }
    if (sno == Out || cno == cell::Out) io.hasOutput = true;
}

}  // namespace

std::string mainWindowCaption() {
    return std::string(app::kApplicationTitle) + "  [ " + app::kVersionText + " ]";
}

std::string completeProgramName(const app::AppContext& ctx, const std::string& fileName) {
    if (fileNamePart(fileName).find('.') != std::string::npos) return fileName;
    // A bare name (a sub-program named by a call row) stays in the user folder.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        fileName.find("..") != std::string::npos) {
        return {};
    }
    std::string folder = ctx.userFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + fileName + ".Fwt";
}

bool writeProgram(app::AppContext& ctx, int slot, const std::string& fileName) {
    if (slot < 0 || slot >= kProgramSlots) return false;
    Program& p = ctx.store.at(slot);
    const IoConfig& io = ctx.io;
    const std::string caption = windowCaption(slot, baseName(fileName));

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

    // Never write a file that could not be read back.
    int badLine = 0;
    for (size_t i = 0; i < lines.size() && badLine == 0; ++i) {
        if (!isReadableLine(lines[i])) badLine = static_cast<int>(i) + 1;
    }
    if (badLine > 0 || fileName.empty() || isReadOnlyFile(fileName) ||
        !app::writeTextFileAtomic(fileName, lines, true)) {
        p.statusText = kCantSave + fileName;
        if (badLine > 0) p.statusText += " (line " + std::to_string(badLine) + ")";
        ctx.store.notifyStatus(slot);
        return false;
    }
    p.statusText = fileName;
    p.filePath = fileName;
    p.caption = caption;
    ctx.store.notifyStatus(slot);
    return true;
}

bool readProgram(app::AppContext& ctx, int slot, const std::string& fileName) {
    if (slot < 0 || slot >= kProgramSlots) return false;
    Program& p = ctx.store.at(slot);
    const std::string path = completeProgramName(ctx, fileName);
    ParsedFile parsed;
    int badLine = 0;
    if (path.empty() || !parseFile(path, parsed, badLine)) {
        p.statusText = kCantOpen + (path.empty() ? fileName : path);
        if (badLine > 0) p.statusText += " (line " + std::to_string(badLine) + ")";
        ctx.store.notifyStatus(slot);
        return false;
    }

    IoConfig& io = ctx.io;
    p.clearRows();
    p.items.reserve(parsed.lines.size());
    p.statusText = fileName;
    p.filePath = path;
    ctx.palette.setupOption = false;
    if (pinsLcdOff(ctx.profile)) {
        io.useLcd = false;
        ctx.palette.showLcd = false;
    }

    if (const int warning = productWarning(parsed.title)) {
        const std::string& text = ctx.msg(warning);
        if (!text.empty()) ctx.ui->ask(text, "Warning", app::Icon::Warning, app::Buttons::Ok);
    }

    p.caption = windowCaption(slot, baseName(path));
    io.setBoard(false);
    io.armCnA() = 0;
    io.armCnB() = 0;

    int rowLines = 0;
    for (const FileLine& line : parsed.lines) {
        switch (line.kind) {
            case FileLine::ConnectorName:
                if (line.a >= 1 && line.a <= io.connectorCount) {
                    io.name[static_cast<size_t>(line.a - 1)] = line.text;
                }
                break;
            case FileLine::ArmUse:
                io.setBoard(true);
                break;
            case FileLine::ArmConnectors:
                io.armCnA() = line.a;
                io.armCnB() = line.b;
                break;
            case FileLine::Row:
                applyRowLine(ctx, slot, line);
                if (++rowLines % kRowsPerDispatch == 0) ctx.ui->dispatch();
                break;
        }
    }

    if (io.use6chMcb || io.hasOutput || io.hasServo || io.advanced) {
        ctx.palette.setupOption = true;
    }
    ctx.store.notifyRows(slot);
    ctx.store.notifyStatus(slot);
    return true;
}

}  // namespace flowtile::model
