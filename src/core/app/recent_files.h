// The programs opened or saved last, newest first, for the File menu. They
// are kept in the settings file in a section of their own ([RECENT], keys
// File1 ... File8), written when the list changes; every other line of the
// file stays as it is.
#pragma once

#include <string>
#include <vector>

namespace flowtile::app {

class RecentFiles {
public:
    static constexpr int kMaxEntries = 8;
    static constexpr const char* kSection = "RECENT";

    // Reads the list from the settings file; a missing file or section gives
    // an empty list. Later changes are written to the same file (none when
    // `settingsPath` is empty).
    void load(const std::string& settingsPath);
    // Puts `path` first, dropping an earlier entry of it and the entries past
    // kMaxEntries. False when the settings file could not be written.
    bool add(const std::string& path);
    bool remove(const std::string& path);

    const std::vector<std::string>& paths() const { return paths_; }

private:
    bool save() const;

    std::string settingsPath_;
    std::vector<std::string> paths_;
};

// Whether the file fits the editing style: C text files (".c", any case) in
// the C-Code style, program files in the Flowtile style.
bool fitsStyle(const std::string& path, bool codeStyle);

}  // namespace flowtile::app
