/*
 * Turns each row's first generated line into one that also calls q_sim_row(slot,row), and writes
 * the simulation's User.c. rowMarkerHook gives markedLine to the code generator, which calls it
 * once per row; markTest, keepsNoMarker and the For case choose a place for the call that still
 * compiles and keeps the line where it was. writeSimulationSource picks the build target as a
 * board build would, then either saves a C-style program's text unmarked beside its type header,
 * or assembles User.c with the hook and fills the line map.
 */
#include "core/simulation/markers.h"

#include <cctype>

#include "core/context/app_context.h"
#include "core/support/text_file.h"

namespace flowtile::simulation {

namespace {

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "<head>(<test>) {" becomes "<head>((<marker>, <test>)) {"; anything else
// stays as it is.
std::string markTest(const std::string& line, const std::string& head, const std::string& marker) {
    // The test is the text between the head and the closing ") {". The comma operator runs the
    // marker first and then yields the test's value, so the condition is unchanged: "while (x < 3)
    // {" becomes "while ((q_sim_row(0,2), x < 3)) {".
    if (!startsWith(line, head) || !endsWith(line, ") {") || line.size() < head.size() + 3)
        return line;
    const std::string test = line.substr(head.size(), line.size() - head.size() - 3);
    return head + "(" + marker + ", " + test + ")) {";
}

// True when the first non-blank character is '#' or the first word is exactly "else". "elsewhere =
// 1;" gives false because a letter follows. A blank line also gives false, so it gets a marker.
bool keepsNoMarker(const std::string& code) {
    const auto first = code.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    if (code[first] == '#') return true;
    if (code.compare(first, 4, "else") == 0) {
        const size_t after = first + 4;
        return after == code.size() ||
               !(std::isalnum(static_cast<unsigned char>(code[after])) || code[after] == '_');
    }
    return false;
}

}  // namespace

// For example, markerCall(1,4) gives "q_sim_row(1,4)", with no spaces.
std::string markerCall(int slot, int row) {
    return "q_sim_row(" + std::to_string(slot) + "," + std::to_string(row) + ")";
}

std::string markedLine(int slot, int row, const model::FLOWTILE& rec, const std::string& line) {
    const std::string m = markerCall(slot, row);
    switch (rec.sno) {
        case model::If:
            return markTest(line, "if (", m);
        case model::ElseIf:
            return markTest(line, "} else if (", m);
        case model::While:
            return markTest(line, "while (", m);
        case model::Else:
            // Only the exact text "} else {" gets the marker; any other Else line stays as it is.
            return line == "} else {" ? line + " " + m + ";" : line;
        case model::For: {
            // "for (n1 = 0; n1 < 5; n1++) {": the marker runs before each test.
            const auto semi = line.find("; ");
            if (!startsWith(line, "for (") || semi == std::string::npos) return line;
            // The split is at the first "; ", so the initialiser runs once and the marker joins
            // the test: "for (n1 = 0; n1 < 5; n1++) {" becomes "for (n1 = 0; q_sim_row(0,3), n1 <
            // 5; n1++) {".
            return line.substr(0, semi + 2) + m + ", " + line.substr(semi + 2);
        }
        case model::Code:
            if (keepsNoMarker(line)) return line;
            break;
        default:
            break;
    }
    // Every case that has not returned, including a Code row that may take a marker, gets the
    // marker as a statement in front; an empty line becomes the marker alone.
    return line.empty() ? m + ";" : m + "; " + line;
}

codegen::RowHook rowMarkerHook() {
    return [](int slot, int row, const model::FLOWTILE& rec, codegen::TextLines& lines) {
        // Only the first line changes and no line is added, so the line count stays the same.
        if (!lines.empty()) lines.front() = markedLine(slot, row, rec, lines.front());
    };
}

support::Expected<SimulationSource> writeSimulationSource(context::AppContext& ctx,
                                                          const std::string& folder) {
    SimulationSource source;
    source.target = codegen::chooseTarget(ctx);
    // A trailing '/' is added unless the folder is empty or already ends in one.
    source.target.buildFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    codegen::GenerateOptions options;
    if (ctx.codeStyle()) {
        // A C text is User.c as it stands, beside the type header of its
        // set-up; it has no rows to mark.
        codegen::TextLines header;
        if (const auto written = codegen::writeTypeHeader(ctx, source.target, header, options);
            !written)
            return written.failure();
        // The text saved is ctx.store.at(0).textLines unchanged, and the line map is finished over
        // those same lines.
        source.text = ctx.store.at(0).textLines;
        const std::string path = source.target.buildFolder + "User.c";
        if (const support::Status saved = support::writeTextFileAtomic(path, source.text, true);
            !saved)
            return saved.failure();
        source.lineMap.finish(source.text);
        return source;
    }
    // Only this path fills the line map and sets the hook; assembleUserC writes the marked text
    // into source.text.
    options.lineMap = &source.lineMap;
    options.rowHook = rowMarkerHook();
    const support::Expected<std::string> written =
        codegen::assembleUserC(ctx, source.target, source.text, options);
    if (!written) return written.failure();
    return source;
}

}  // namespace flowtile::simulation
