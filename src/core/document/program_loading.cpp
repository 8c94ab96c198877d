/*
 * Applies a parsed program file to a program slot, and writes a slot back to disk. readProgram
 * parses the whole file first through parseProgram and changes nothing on failure; applyProgram
 * then clears the rows, resets the board, the ARM connectors and the palette's set-up option, and
 * walks the lines. Each row line goes through applyRowLine, which appends the row, refreshes its
 * caption, decodes the I/O set-up and raises feature flags in ctx.io. After the loop those flags
 * decide the palette's set-up option, and listeners are notified of rows and status. writeProgram
 * changes the status text, path and caption only after a successful write.
 */
#include "core/document/program_loading.h"

#include "core/context/app_context.h"
#include "core/context/message_ids.h"
#include "core/document/captions.h"
#include "core/model/program_file.h"

namespace flowtile::document {

using namespace model;

namespace {

constexpr const char* kCantOpen = "Can't Open ... ";
constexpr const char* kCantSave = "Can't Save ... ";
// Rows read between two calls of the event pump: often enough to keep the
// window alive, rarely enough that a 1000-row file stays fast.
constexpr int kRowsPerDispatch = 64;

// Message number of the product warning for a title line, 0 for none.
int productWarning(const std::string& title) {
    // "KS5X" is tested first because such a title also contains "KS5", and "KS5-UP" before "KS5"
    // for the same reason.
    if (title.find("KS5X") != std::string::npos) return 0;
    if (title.find("KS5-UP") != std::string::npos) return kMsgMadeForKs5Up;
    if (title.find("KS5") != std::string::npos) return kMsgMadeForKs5;
    if (title.find("RV4") != std::string::npos) return kMsgMadeForRv4;
    return 0;
}

bool pinsLcdOff(ProductProfile profile) {
    return profile == ProfilePelta || profile == ProfileKS5X;
}

// line.a is the row kind and line.b the cell kind; an IoSetup line becomes no row and only sets
// the I/O set-up, which is decoded for ctx.store.currentProgram rather than `slot`.
void applyRowLine(context::AppContext& ctx, int slot, const FileLine& line) {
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
        // Non-standard first or second values turn the set-up option on; with policy 1 a standard
        // set-up turns it off, and otherwise the option is left as it was.
        if (line.values[0] != kStandardVal1 || line.values[1] != kStandardVal2) {
            ctx.palette.setupOption = true;
        } else if (ctx.settings.setupPolicy == 1) {
            ctx.palette.setupOption = false;
        }
        // An older file is saved again in the current layout.
        if (!line.firstSetupForm) ctx.store.setModified(slot, true);
    } else if (sno == BlockEnd) {
        // BlockEnd rows take no values, comment or caption refresh.
        appendRow(p, BlockEnd, cno);
    } else if (sno == Else || sno == Continue || sno == Break) {
        // The file's cell kind is dropped for these rows, which are stored with cell::None.
        appendRow(p, sno, cell::None);
    } else if (appendRow(p, sno, cno)) {
        FLOWTILE& rec = p.items.back();
        rec.val1 = line.values[0];
        rec.val2 = line.values[1];
        rec.val3 = line.values[2];
        rec.cmt = line.text;
        document::refreshCaption(ctx, slot, p.count() - 1);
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
    // Either an Out row or any row whose cell is Out marks output in use.
    if (sno == Out || cno == cell::Out) io.hasOutput = true;
}

}  // namespace

std::string completeProgramName(const context::AppContext& ctx, const std::string& fileName) {
    return model::completeProgramName(ctx.userFolder, fileName);
}

bool writeProgram(context::AppContext& ctx, int slot, const std::string& fileName) {
    // A slot out of range fails silently, with no status text or box.
    if (slot < 0 || slot >= kProgramSlots) return false;
    Program& p = ctx.store.at(slot);
    const std::string caption = windowCaption(slot, baseName(fileName));
    support::Status written = checkWritable(p, ctx.io);
    // checkWritable runs first, so a program it refuses never reaches writeProgramFile.
    if (written) written = writeProgramFile(fileName, programFileLines(p, ctx.io, caption, ctx.applicationTitle));
    if (!written) {
        p.statusText = kCantSave + fileName + written.failure().detail();
        ctx.store.notifyStatus(slot);
        ctx.ui->ask(p.statusText, "Warning", context::Icon::Warning, context::Buttons::Ok);
        return false;
    }
    p.statusText = fileName;
    p.filePath = fileName;
    p.caption = caption;
    ctx.store.notifyStatus(slot);
    return true;
}

support::Expected<ParsedProgramFile> parseProgram(const context::AppContext& ctx,
                                                  const std::string& fileName) {
    const std::string path = completeProgramName(ctx, fileName);
    if (path.empty()) {
        return support::Failure{fileName, 0, 0, "not a program file name"};
    }
    return parseProgramFile(path);
}

std::string openFailureText(const support::Failure& failure) {
    return kCantOpen + failure.file + failure.detail();
}

bool readProgram(context::AppContext& ctx, int slot, const std::string& fileName) {
    if (slot < 0 || slot >= kProgramSlots) return false;
    const support::Expected<ParsedProgramFile> parsed = parseProgram(ctx, fileName);
    if (!parsed) {
        Program& p = ctx.store.at(slot);
        p.statusText = openFailureText(parsed.failure());
        ctx.store.notifyStatus(slot);
        return false;
    }
    applyProgram(ctx, slot, fileName, *parsed);
    return true;
}

void applyProgram(context::AppContext& ctx, int slot, const std::string& fileName,
                  const ParsedProgramFile& parsed) {
    Program& p = ctx.store.at(slot);
    // The file path holds the completed name, while the status text keeps the name as passed.
    const std::string path = completeProgramName(ctx, fileName);
    IoConfig& io = ctx.io;
    p.clearRows();
    p.items.reserve(parsed.lines.size());
    p.statusText = fileName;
    p.filePath = path;
    // Cleared so that only this file's set-up line and rows decide the option.
    ctx.palette.setupOption = false;
    // For these profiles the LCD starts off; an Lcd row turns it back on and sets advanced.
    if (pinsLcdOff(ctx.profile)) {
        io.useLcd = false;
        ctx.palette.showLcd = false;
    }

    if (const int warning = productWarning(parsed.title)) {
        const std::string& text = ctx.msg(warning);
        if (!text.empty())
            ctx.ui->ask(text, "Warning", context::Icon::Warning, context::Buttons::Ok);
    }

    p.caption = windowCaption(slot, baseName(path));
    // PIC board and zero ARM connectors unless ArmUse or ArmConnectors lines say otherwise.
    io.setBoard(false);
    io.armCnA() = 0;
    io.armCnB() = 0;

    int rowLines = 0;
    for (const FileLine& line : parsed.lines) {
        switch (line.kind) {
            case FileLine::ConnectorName:
                // Connector numbers are 1-based; any number outside 1..connectorCount is ignored.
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
                // The pump runs after rows 64, 128 and so on, so a 1000-row file pumps 15 times.
                if (++rowLines % kRowsPerDispatch == 0) ctx.ui->dispatch();
                break;
        }
    }

    if (io.use6chMcb || io.hasOutput || io.hasServo || io.advanced) {
        ctx.palette.setupOption = true;
    }
    ctx.store.notifyRows(slot);
    ctx.store.notifyStatus(slot);

    if (!parsed.shortenedRows.empty()) {
        // Saved again, the rows read back as they now are.
        ctx.store.setModified(slot, true);
        std::string rows;
        for (const int r : parsed.shortenedRows) {
            // For shortened rows {3, 7} the list reads "3, 7".
            rows += (rows.empty() ? "" : ", ") + std::to_string(r);
        }
        ctx.ui->ask(path + ": the comment of row " + rows + " was longer than a row holds (" +
                        std::to_string(kMaxRowTextBytes) + " bytes) and was shortened.",
                    "Warning", context::Icon::Warning, context::Buttons::Ok);
    }
}

}  // namespace flowtile::document
