// What a build is for: the board, its batch file and the names it includes.
#pragma once

#include <string>
#include <vector>

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::codegen {

struct BuildTarget {
    bool arm = true;
    bool subBoard = false;        // subBoardMode with subBoardId > 0
    std::string buildFolder;      // folder of BatFile_ (+ "Slv/" for a PIC sub board), ends in '/'
    std::string batchName;        // "cltm4c1233.Bat", "cl2620.Bat", ...
    std::string headerName;       // "Q_Type.h" or "Qs_Type.h"
    std::vector<std::string> includeNames;  // in include order
    std::string imageName;        // "User.bin" or "User.Hex"
    std::string imageExtension;   // ".bin" or ".Hex"
    std::vector<std::string> oldOutputs;    // deleted before compiling
    bool redirectStderr = true;   // ARM: "> err.txt 2>&1"; PIC: "> err.txt"
};

// The target of the live configuration and settings.
BuildTarget chooseTarget(const context::AppContext& ctx);

// "#include \"NAME\"" lines of a target, in order.
std::vector<std::string> includeLines(const BuildTarget& target);

}  // namespace flowtile::codegen
