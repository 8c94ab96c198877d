#include "core/codegen/line_map.h"

namespace flowtile::codegen {

namespace {

// File lines one text entry becomes once written with a line end after it:
// a compiler counts LF, CR LF and a lone CR each as one line end.
size_t fileLines(const std::string& entry) {
    size_t n = 1;
    for (size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '\n') {
            ++n;
        } else if (entry[i] == '\r') {
            ++n;
            if (i + 1 < entry.size() && entry[i + 1] == '\n') ++i;
        }
    }
    return n;
}

}  // namespace

void LineMap::finish(const std::vector<std::string>& text) {
    if (finished_) return;
    extendTo(text.size());
    std::vector<LineOrigin> lines;
    lines.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const size_t n = i < text.size() ? fileLines(text[i]) : 1;
        lines.insert(lines.end(), n, entries_[i]);
    }
    entries_ = std::move(lines);
    finished_ = true;
}

LineOrigin LineMap::at(int line) const {
    if (line < 1 || static_cast<size_t>(line) > entries_.size()) return {};
    return entries_[static_cast<size_t>(line - 1)];
}

}  // namespace flowtile::codegen
