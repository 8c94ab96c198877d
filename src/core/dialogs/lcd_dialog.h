// The LCD line command (Lcd, 41): line, display format, up to four data
// items and the text of the "Text" format.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs/constants.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context
namespace flowtile::model {
struct IoConfig;
}

namespace flowtile::dialogs {

struct LcdDialog {
    static constexpr int kFormatCount = 6;
    static constexpr int kMaxTextChars = 16;  // one LCD line
    static constexpr std::array<const char*, kFormatCount> kFormatNames{
        "Text",           "A:nnnnnn",        "A:nnnnn B:nnnnn",
        "nnnn nnnn nnnn", "nnn nnn nnn nnn", "CNx CNx CNx CNx"};

    int line = 0;    // cmbLineNo: 0 "1", 1 "2"
    int format = 0;  // cmbForm
    // cmbDat1..4: 0 "---", 1..16 A..P, 17.. CN(entry - 16).
    std::array<int, 4> data{};
    std::string text;  // edtCmt, at most 16 characters
    int connectors = 20;

    void load(const context::AppContext& ctx);

    // "---", "A" .. "P", "CN1" .. "CN<count>".
    static std::vector<std::string> dataList(const model::IoConfig& io);
    // How many data lists the format shows (the first n).
    static int shownDataLists(int format);
    int shownDataLists() const { return shownDataLists(format); }

    void chooseLine(int l);
    void chooseFormat(int f);              // applies the format rule
    void chooseData(int list, int entry);  // list 0..3; the closing rule

    // OK: writes cno, val1, val2 and cmt, or refuses a text with a double quote.
    std::optional<Refusal> accept(context::AppContext& ctx);

    // Characters of CP932 text (a lead byte and its trail byte count one).
    static int charCount(const std::string& cp932);
    // The first `chars` characters of CP932 text.
    static std::string firstChars(const std::string& cp932, int chars);

private:
    bool isVariable(int entry) const { return entry >= 1 && entry <= model::kVariableCount; }
    bool isConnector(int entry) const {
        return entry > model::kVariableCount && entry <= model::kVariableCount + connectors;
    }
    void applyFormatRule();
};

}  // namespace flowtile::dialogs
