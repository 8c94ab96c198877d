/*
 * Manages a fixed array of program slots, with slot 0 as Main, opening, clearing and closing them
 * and tracking which one is current. After each change it tells the optional observer so views can
 * redraw. It also numbers the sub-programs called from Main's SubProg rows and renames those
 * calls. Helpers at the end turn paths into window captions, base names, folders and extensions.
 */
#include "core/model/program_store.h"

#include <cstdio>

#include "core/support/paths.h"

namespace flowtile::model {

// An already open slot keeps its rows and its openings count and only becomes current. A closed
// slot is reset first, so the observer hears programOpened before currentChanged.
bool ProgramStore::openProgram(int slot) {
    if (slot < 0 || slot >= kProgramSlots) return false;
    if (!programOpen[static_cast<size_t>(slot)]) {
        Program& p = at(slot);
        p = Program{};
        p.caption = windowCaption(slot, "New");
        programOpen[static_cast<size_t>(slot)] = true;
        ++openings[static_cast<size_t>(slot)];
        if (observer) observer->programOpened(slot);
    }
    setCurrent(slot);
    return true;
}

// currentProgram is left alone, so the caller must pick another current slot if it closes the
// current one.
void ProgramStore::destroyProgram(int slot) {
    if (!isOpen(slot)) return;
    programOpen[static_cast<size_t>(slot)] = false;
    at(slot) = Program{};
    if (observer) observer->programClosed(slot);
}

void ProgramStore::setCurrent(int slot) {
    if (slot < 0 || slot >= kProgramSlots) return;
    currentProgram = slot;
    if (observer) observer->currentChanged(slot);
}

void ProgramStore::setModified(int slot, bool flag) {
    at(slot).modified = flag;
    notifyStatus(slot);
}

void ProgramStore::clearProgram(int slot) {
    at(slot).clearRows();
    notifyRows(slot);
}

void ProgramStore::notifyRows(int slot) {
    if (observer) observer->rowsChanged(slot);
}

void ProgramStore::notifyStatus(int slot) {
    if (observer) observer->statusChanged(slot);
}

// A SubProg row whose comment equals a non-empty `name` gives its own number. Otherwise, with Main
// current, the result is the lowest unused number from 0 up. For example, rows numbered {0,1,3}
// give 2, and {0,1,2} give 3. With a sub-program current, the result is always one above the
// highest number, so {0,1,3} gives 4.
int ProgramStore::subProgramNumberForName(const std::string& name) const {
    const Program& main = at(0);
    int m = 0;
    for (const FLOWTILE& r : main.items) {
        if (r.cno != cell::SubProg) continue;
        if (!name.empty() && r.cmt == name) return r.val1;
        if (r.val1 > m) m = r.val1;
    }
    if (currentProgram == 0) {
        for (int k = 0; k <= m; ++k) {
            bool used = false;
            for (const FLOWTILE& r : main.items) {
                if (r.cno == cell::SubProg && r.val1 == k) {
                    used = true;
                    break;
                }
            }
            if (!used) return k;
        }
    }
    return m + 1;
}

std::vector<int> ProgramStore::updateCallRows(int subNumber, const std::string& fileName) {
    std::vector<int> changed;
    Program& main = at(0);
    // Call rows store the bare name, so "dir/arm.Fwt" becomes "arm".
    const std::string name = baseName(fileName);
    for (int r = 0; r < main.count(); ++r) {
        FLOWTILE& rec = main.items[static_cast<size_t>(r)];
        if (rec.cno == cell::SubProg && rec.val1 == subNumber) {
            rec.cmt = name;
            changed.push_back(r);
        }
    }
    return changed;
}

std::string windowCaption(int slot, const std::string& name) {
    char buf[64];
    if (slot == 0) return "Main - [ " + name + " ]";
    std::snprintf(buf, sizeof buf, "Sub-%d [ ", slot);
    return buf + name + " ]";
}

std::string fileNamePart(const std::string& path) { return support::splitPath(path).name; }

std::string baseName(const std::string& path) {
    std::string name = fileNamePart(path);
    const auto dot = name.find_last_of('.');
    // `dot > 0` keeps a name that starts with its only dot, such as ".Fwt", whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string folderPart(const std::string& path) { return support::splitPath(path).folder; }

std::string withoutExtension(const std::string& path) {
    return path.substr(0, path.size() - support::extensionOf(path).size());
}

std::string withExtension(const std::string& path, const std::string& extension) {
    return withoutExtension(path) + extension;
}

}  // namespace flowtile::model
