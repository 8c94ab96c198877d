/*
 * Edits the LCD line command. load unpacks the line, the format and four data items from val1 and
 * val2, and the text from cmt. It clamps each value into range and then applies the format rule.
 * Each choose method checks its input, stores it and reapplies the rule, so data always fits the
 * chosen format. accept refuses text holding a double quote or a backslash. Otherwise it packs the
 * fields back as decimal digits into val1 and val2 and stores the text cut to 16 characters.
 */
#include "core/dialogs/lcd_dialog.h"

#include <algorithm>

#include "core/context/app_context.h"
#include "core/model/command.h"
#include "core/model/fields.h"

namespace flowtile::dialogs {
using namespace flowtile::model;

namespace fields = model::fields;

// Tests the two CP932 lead-byte ranges; callers pair a matching byte with the next one only when a
// next byte exists.
static bool isLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

int LcdDialog::charCount(const std::string& s) {
    int n = 0;
    // A lead byte that ends the string counts alone, so i never passes the end. Example: lead,
    // trail, 'A' counts 2.
    for (size_t i = 0; i < s.size(); ++n) {
        i += isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    }
    return n;
}

std::string LcdDialog::firstChars(const std::string& s, int chars) {
    size_t i = 0;
    // Stops after `chars` characters or at the end, so the cut never separates a lead byte from
    // its trail byte; a count of zero or less gives an empty string.
    for (int n = 0; n < chars && i < s.size(); ++n) {
        i += isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    }
    return s.substr(0, i);
}

void LcdDialog::load(const context::AppContext& ctx) {
    const model::EditCommand& ec = ctx.store.editCommand;
    // The connector count fixes the top of every data list, which holds entries 0 ..
    // kVariableCount + connectors.
    connectors = connectorCount(ctx.io);
    const int last = kVariableCount + connectors;
    // Line and format are clamped rather than refused, so an out-of-range stored value opens on
    // the nearest valid choice.
    line = std::clamp(fields::lcdLine(ec.val1), 0, 1);
    format = std::clamp(fields::lcdMode(ec.val1), 0, kFormatCount - 1);
    data = {fields::lcdItem1(ec.val1), fields::lcdItem2(ec.val1), fields::lcdItem3(ec.val2),
            fields::lcdItem4(ec.val2)};
    for (int& d : data) d = std::clamp(d, 0, last);
    text = firstChars(ec.cmt, kMaxTextChars);
    // Runs last so the dialog opens in a state the format allows, even when the stored items did
    // not fit it.
    applyFormatRule();
}

std::vector<std::string> LcdDialog::dataList(const model::IoConfig& io) {
    std::vector<std::string> list{"---"};
    for (int n = 1; n <= kVariableCount; ++n) list.push_back(variableName(n));
    for (int i = 0; i < connectorCount(io); ++i) list.push_back(connectorName(i));
    return list;
}

// Format 0 shows no list, formats 1..4 show that many, and format 5 is capped at all 4.
int LcdDialog::shownDataLists(int f) { return f <= 0 ? 0 : std::min(f, 4); }

// Format 0 clears every item; formats 1..4 take variables in the lists they
// show ("A", "B", ... in place of "---" or a connector) and clear the rest;
// format 5 takes four connectors ("CN1" .. "CN4" in place of anything else).
void LcdDialog::applyFormatRule() {
    const int shown = shownDataLists();
    for (int i = 0; i < 4; ++i) {
        int& d = data[static_cast<size_t>(i)];
        // Example with 16 variables: under format 5 a variable in list 2 becomes 16 + 1 + 2 = 19,
        // which is CN3.
        if (format == 5) {
            if (!isConnector(d)) d = kVariableCount + 1 + i;
        } else if (i < shown) {
            // Example for format 2: list 0 holding "---" becomes 1 (A) and list 1 holding a
            // connector becomes 2 (B). A variable already chosen is kept.
            if (!isVariable(d)) d = 1 + i;
        } else {
            d = 0;
        }
    }
}

void LcdDialog::chooseLine(int l) {
    if (l == 0 || l == 1) line = l;
}

void LcdDialog::chooseFormat(int f) {
    // An out-of-range format is ignored and data stays as it is.
    if (f < 0 || f >= kFormatCount) return;
    format = f;
    applyFormatRule();
}

void LcdDialog::chooseData(int list, int entry) {
    // An entry outside the current list is ignored. An accepted entry can still be replaced by the
    // rule, e.g. a connector chosen under format 1.
    if (list < 0 || list >= 4 || entry < 0 || entry > kVariableCount + connectors) return;
    data[static_cast<size_t>(list)] = entry;
    applyFormatRule();
}

std::optional<Refusal> LcdDialog::accept(context::AppContext& ctx) {
    // Either would end or escape the C string the text becomes (a second
    // byte of a double-byte character is no such character).
    char bad = 0;
    // Stops at the first offending byte, which the refusal then names; a lead byte in last place
    // is checked as a single byte.
    for (size_t i = 0; i < text.size() && !bad; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < text.size()) {
            ++i;
        } else if (c == '"' || c == '\\') {
            bad = static_cast<char>(c);
        }
    }
    if (bad) {
        Refusal r;
        r.text = std::string("Can't use [ ") + bad + " ]";
        r.caption = "Warning";
        r.icon = context::Icon::Question;
        return r;
    }
    model::EditCommand& ec = ctx.store.editCommand;
    // cno is set to Lcd whatever kind the row held.
    ec.cno = model::cell::Lcd;
    ec.val1 = line * 100000 + format * 10000 + data[0] * 100 + data[1];
    // Items 3 and 4 take the ten-thousands and hundreds pairs; the last two digits stay 0.
    ec.val2 = data[2] * 10000 + data[3] * 100;
    // The text is cut again because it may have grown since load.
    ec.cmt = firstChars(text, kMaxTextChars);
    return std::nullopt;
}

}  // namespace flowtile::dialogs
