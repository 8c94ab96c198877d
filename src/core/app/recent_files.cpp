/*
 * Keeps a newest-first list of at most kMaxEntries paths, with no duplicates, and copies it into
 * the settings file's RECENT section. load records the settings path that add and remove later
 * write to through save. save changes only the FileN keys, through editSettingsFile, so no other
 * part of the file is touched. fitsStyle is a separate check of whether a path's extension matches
 * the editing style.
 */
#include "core/app/recent_files.h"

#include <algorithm>

#include "core/context/settings.h"
#include "core/model/program_store.h"
#include "core/support/ini_file.h"
#include "core/support/text_file.h"

namespace flowtile::app {

// Keys are 1-based: index 0 gives "File1" and index 7 gives "File8".
static std::string entryKey(int i) { return "File" + std::to_string(i + 1); }

void RecentFiles::load(const std::string& settingsPath) {
    settingsPath_ = settingsPath;
    paths_.clear();
    support::IniDocument ini;
    // settingsPath_ is stored before this early return, so a missing or unreadable file still gets
    // later changes written to it.
    if (settingsPath.empty() || !ini.load(settingsPath)) return;
    for (int i = 0; i < kMaxEntries; ++i) {
        const std::string path = ini.getString(kSection, entryKey(i), "");
        // Blank keys are skipped and a repeated path keeps only its first place, so File1="a",
        // File2="", File3="a" loads as just ["a"].
        if (!path.empty() && std::find(paths_.begin(), paths_.end(), path) == paths_.end()) {
            paths_.push_back(path);
        }
    }
}

bool RecentFiles::add(const std::string& path) {
    if (path.empty()) return true;
    // A path that is already first changes nothing, so the file is not rewritten and the result is
    // true.
    if (!paths_.empty() && paths_.front() == path) return true;
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > static_cast<size_t>(kMaxEntries)) paths_.resize(kMaxEntries);
    return save();
}

bool RecentFiles::remove(const std::string& path) {
    const auto end = std::remove(paths_.begin(), paths_.end(), path);
    // A path not in the list writes nothing and reports true.
    if (end == paths_.end()) return true;
    paths_.erase(end, paths_.end());
    return save();
}

bool RecentFiles::save() const {
    if (settingsPath_.empty()) return true;
    return context::editSettingsFile(
               settingsPath_,
               [this](support::IniDocument& ini) {
                   for (int i = 0; i < kMaxEntries; ++i) {
                       const size_t k = static_cast<size_t>(i);
                       // Slots past the list get a blank value, which clears keys left over from a
                       // longer list.
                       const std::string value = k < paths_.size() ? paths_[k] : std::string();
                       // Unused keys are only written when the file already has them.
                       if (k < paths_.size() || ini.find(kSection, entryKey(i)))
                           ini.set(kSection, entryKey(i), value);
                   }
               })
        .ok();
}

bool fitsStyle(const std::string& path, bool codeStyle) {
    const std::string name = model::fileNamePart(path);
    const size_t dot = name.rfind('.');
    // Only the text after the last dot counts, so "x.tar.c" is C text, while "x.cc" or a name with
    // no dot is not.
    const bool cText =
        dot != std::string::npos && (name.substr(dot) == ".c" || name.substr(dot) == ".C");
    return cText == codeStyle;
}

}  // namespace flowtile::app
