/*
 * Turns a '|'-separated filter text into dialog entries: it cuts the text at every bar into parts,
 * then reads the parts as name and pattern pairs.
 */
#include "core/support/file_filter.h"

#include <cctype>

namespace flowtile::support {

namespace {

std::string trimmed(const std::string& text) {
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
    return text.substr(from, to - from);
}

}  // namespace

std::vector<std::string> fileDialogFilters(const std::string& filter) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t bar = filter.find('|', from);
        // For the last part, npos as the length takes the rest. Empty text still yields one empty
        // part, which has no pair and so produces no entry.
        parts.push_back(filter.substr(from, bar == std::string::npos ? bar : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    std::vector<std::string> entries;
    // The condition i + 1 < size drops an odd last part; for example, "A (*.x)|*.x|B" gives only
    // "A (*.x)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        // When the name has no '(', find returns npos and substr takes the whole name.
        const std::string name = trimmed(parts[i].substr(0, parts[i].find('(')));
        const std::string pattern = parts[i + 1] == "*.*" ? "*" : parts[i + 1];
        entries.push_back(name + " (" + pattern + ")");
    }
    return entries;
}

}  // namespace flowtile::support
