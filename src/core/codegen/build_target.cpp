/*
 * Turns the live I/O configuration and the batch file setting into a BuildTarget. The ARM board
 * gets one fixed set of names. A PIC board picks its batch file by the MCU flag, and its header
 * and includes by whether it is a sub board. includeLines renders the target's include names as C
 * include lines.
 */
#include "core/codegen/build_target.h"

#include "core/context/app_context.h"

namespace flowtile::codegen {

BuildTarget chooseTarget(const context::AppContext& ctx) {
    const model::IoConfig& io = ctx.io;
    BuildTarget t;
    t.arm = io.boardArm;
    t.subBoard = io.isSubBoard();
    // The folder of the chosen batch file; for a PIC sub board "Slv/" is appended to it below.
    t.buildFolder = model::folderPart(ctx.settings.batchFile);
    if (t.arm) {
        t.batchName = "cltm4c1233.Bat";
        t.headerName = "Q_Type.h";
        t.includeNames = {"Q_Main.h", "Q_I2C.h", "Q_SIO.h", "Q_SD.h", "Q_RTC.h"};
        t.imageName = "User.bin";
        t.imageExtension = ".bin";
        t.oldOutputs = {"User.bin", "User.o", "User.out"};
        t.redirectStderr = true;
    } else {
        // On PIC, main and sub boards differ in the batch name, header and includes, but share the
        // image name and the outputs deleted before compiling.
        if (t.subBoard) {
            t.buildFolder += "Slv/";
            t.batchName = io.mcu2620 ? "cl2620s.Bat" : "cl2520s.Bat";
            t.headerName = "Qs_Type.h";
            t.includeNames = {"Qs_Main.h", "Qs_I2C.h", "Qs_SIO.h"};
        } else {
            t.batchName = io.mcu2620 ? "cl2620.Bat" : "cl2520.Bat";
            t.headerName = "Q_Type.h";
            t.includeNames = {"Q_Main.h", "Q_I2C.h", "Q_SIO.h"};
        }
        t.imageName = "User.Hex";
        t.imageExtension = ".Hex";
        t.oldOutputs = {"User.o", "User.Hex"};
        t.redirectStderr = false;
    }
    return t;
}

std::vector<std::string> includeLines(const BuildTarget& target) {
    std::vector<std::string> lines;
    for (const auto& n : target.includeNames) lines.push_back("#include \"" + n + "\"");
    return lines;
}

}  // namespace flowtile::codegen
