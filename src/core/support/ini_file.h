// A small INI document with private-profile rules, used for the settings file.
//
// Reading:
// - a section starts at a line "[name]"; keys are "key=value" lines below it;
// - section and key names are matched without regard to (ASCII) case;
// - blanks (spaces, tabs) around section names, keys and values are ignored;
// - the first section and the first key of a given name win;
// - values are bytes in the file code page (CP932 possible), nothing is
//   decoded, quotes are kept;
// - a missing file, section or key gives the caller's default;
// - integers are optional blanks, an optional sign, decimal digits, optional
//   blanks (support::parseInt with its default syntax); anything else
//   (letters, "12abc", "0x10", out of int range) gives the default.
//
// Writing rewrites only the keys that are set; every other line of the file
// (unknown sections and keys, comments, blank lines) stays as it was. A new key
// goes after the last key of its section, a new section at the end of the
// document. Lines are written with CR LF through an atomic replace, so a
// failed save leaves the old file intact.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/support/status.h"

namespace flowtile::support {

// Equal but for the case of ASCII letters (INI sections and keys).
bool equalNoCase(const std::string& a, const std::string& b);

class IniDocument {
public:
    // Replaces the document with the file's lines. A failure when the file
    // cannot be read (the document is then empty).
    support::Status load(const std::string& path);
    // Replaces the document with the lines of `bytes` (CR LF or LF).
    void parse(const std::string& bytes);
    void clear() { lines_.clear(); }

    // The value of a key, or nothing when the section or key is missing.
    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    std::string getString(const std::string& section, const std::string& key,
                          const std::string& def) const;
    int getInt(const std::string& section, const std::string& key, int def) const;
    // Stored as an integer; any non-zero value is true.
    bool getBool(const std::string& section, const std::string& key, bool def) const;

    // Sets a key, keeping the spelling of an existing key name. Line breaks in
    // the value are dropped so that the file stays one key per line.
    void set(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, int value);
    void setBool(const std::string& section, const std::string& key, bool value) {
        setInt(section, key, value ? 1 : 0);
    }

    const std::vector<std::string>& lines() const { return lines_; }
    // The file text (CR LF line ends).
    std::string text() const;
    // Writes the document atomically (a failure leaves the old file as it was).
    support::Status save(const std::string& path) const;

private:
    struct KeyLine {
        size_t index;
        std::string value;
    };
    // Index of the first header line of `section`, or npos.
    size_t findSection(const std::string& section) const;
    // End of the section body starting after header `header` (index of the
    // next header or the line count).
    size_t sectionEnd(size_t header) const;
    std::optional<KeyLine> findKey(size_t header, const std::string& key) const;

    std::vector<std::string> lines_;
};

}  // namespace flowtile::support
