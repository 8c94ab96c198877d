/*
 * Keeps an INI file as its raw lines and answers each lookup by scanning them again, so set keeps
 * the file's comments, blank lines and layout. A section is a header line plus the lines up to the
 * next header. Section and key names compare case-insensitively in ASCII, and the first match
 * wins. A value is the trimmed text after the first '='. getInt and getBool parse that text and
 * return the default when the key is missing or the text is not a number.
 */
#include "core/support/ini_file.h"

#include "core/support/numbers.h"
#include "core/support/text_file.h"

namespace flowtile::support {

namespace {

constexpr size_t npos = std::string::npos;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s, size_t from = 0, size_t to = npos) {
    if (to > s.size()) to = s.size();
    while (from < to && isBlank(s[from])) ++from;
    while (to > from && isBlank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The section name of a header line "[name]", or nothing.
std::optional<std::string> headerName(const std::string& line) {
    const std::string t = trimmed(line);
    // Only a line whose trimmed text starts with '[' counts as a header; text after ']' is
    // ignored, so "[a] ;x" names section "a".
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    if (close == npos) return std::nullopt;
    return trimmed(t, 1, close);
}

std::string withoutLineBreaks(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

support::Status IniDocument::load(const std::string& path) {
    // The lines are cleared first, so a failed read leaves an empty document rather than the old
    // one.
    lines_.clear();
    const support::Expected<std::string> bytes = readFileBytes(path);
    if (!bytes) return bytes.status();
    parse(*bytes);
    return {};
}

void IniDocument::parse(const std::string& bytes) { lines_ = splitLines(bytes); }

size_t IniDocument::findSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = headerName(lines_[i]);
        if (name && equalNoCase(*name, section)) return i;
    }
    return npos;
}

size_t IniDocument::sectionEnd(size_t header) const {
    // The scan stops at the next header or at the end, so the result is one past the section's
    // last line.
    size_t i = header + 1;
    while (i < lines_.size() && !headerName(lines_[i])) ++i;
    return i;
}

std::optional<IniDocument::KeyLine> IniDocument::findKey(size_t header,
                                                         const std::string& key) const {
    const size_t end = sectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const std::string& line = lines_[i];
        const size_t eq = line.find('=');
        if (eq == npos) continue;
        // Lines without '=' are skipped. The key is compared trimmed, so " Name = x" matches
        // "name" and yields "x".
        if (equalNoCase(trimmed(line, 0, eq), key)) return KeyLine{i, trimmed(line, eq + 1)};
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::find(const std::string& section,
                                             const std::string& key) const {
    const size_t header = findSection(section);
    if (header == npos) return std::nullopt;
    auto k = findKey(header, key);
    if (!k) return std::nullopt;
    return std::move(k->value);
}

std::string IniDocument::getString(const std::string& section, const std::string& key,
                                   const std::string& def) const {
    auto v = find(section, key);
    return v ? *v : def;
}

int IniDocument::getInt(const std::string& section, const std::string& key, int def) const {
    const auto v = find(section, key);
    // A value that is present but not a number gives def, just as a missing key does.
    return v ? support::parseInt(*v).value_or(def) : def;
}

bool IniDocument::getBool(const std::string& section, const std::string& key, bool def) const {
    // Any non-zero number is true; text such as "true" does not parse and gives def.
    return getInt(section, key, def ? 1 : 0) != 0;
}

void IniDocument::set(const std::string& section, const std::string& key,
                      const std::string& value) {
    // Line breaks are removed so that a value cannot spill onto a new line and read back as
    // another key or header.
    const std::string clean = withoutLineBreaks(value);
    size_t header = findSection(section);
    if (header == npos) {
        // A missing section is appended at the end of the file together with the key.
        lines_.push_back("[" + section + "]");
        lines_.push_back(key + "=" + clean);
        return;
    }
    if (const auto k = findKey(header, key)) {
        std::string& line = lines_[k->index];
        // The key keeps its spelling from the file, trimmed, and everything after the '=' is
        // replaced.
        line = trimmed(line, 0, line.find('=')) + "=" + clean;
        return;
    }
    // After the last non-blank line of the section, so blank lines that
    // separate it from the next section stay in place.
    size_t at = sectionEnd(header);
    while (at > header + 1 && trimmed(lines_[at - 1]).empty()) --at;
    // For example, given the lines header, "a=1", blank, next header: sectionEnd gives the next
    // header's index, the blank line is stepped over, and the key lands just after "a=1".
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + clean);
}

void IniDocument::setInt(const std::string& section, const std::string& key, int value) {
    set(section, key, std::to_string(value));
}

std::string IniDocument::text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        // Every line ends in CRLF, the last one included.
        out += "\r\n";
    }
    return out;
}

support::Status IniDocument::save(const std::string& path) const {
    return writeTextFileAtomic(path, lines_, true);
}

}  // namespace flowtile::support
