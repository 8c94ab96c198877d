// The store of the 30 programs, the row clipboard and the command edit buffer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/model/program.h"

namespace flowtile::model {

// The one command being created or edited, shared by the editor and the
// command dialogs. `selectedPaletteButton` holds the Tag-independent identity
// of the palette button that is down (see ui palette); -1 = btnEndIf (hidden).
struct EditCommand {
    int sno = 0;
    int cno = 0;
    int val1 = 0;
    int val2 = 0;
    int val3 = 0;
    std::string cmt;
    int selectedPaletteButton = -1;
    bool paletteButtonDown = false;

    void loadFrom(const FLOWTILE& r) {
        sno = r.sno;
        cno = r.cno;
        val1 = r.val1;
        val2 = r.val2;
        val3 = r.val3;
        cmt = r.cmt;
    }
};

// Told about changes so that views can redraw; all methods are optional.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void programOpened(int /*slot*/) {}
    virtual void programClosed(int /*slot*/) {}
    virtual void rowsChanged(int /*slot*/) {}
    virtual void statusChanged(int /*slot*/) {}
    virtual void currentChanged(int /*slot*/) {}
};

class ProgramStore {
public:
    std::array<Program, kProgramSlots> programs;
    std::array<bool, kProgramSlots> programOpen{};
    // How often each slot's window was created: tells a program from an
    // earlier one of the same slot.
    std::array<unsigned, kProgramSlots> openings{};
    int currentProgram = 0;
    std::vector<FLOWTILE> clipboard;  // detached copies, at most kMaxRows
    EditCommand editCommand;
    StoreObserver* observer = nullptr;

    Program& current() { return programs[static_cast<size_t>(currentProgram)]; }
    const Program& current() const { return programs[static_cast<size_t>(currentProgram)]; }
    Program& at(int slot) { return programs[static_cast<size_t>(slot)]; }
    const Program& at(int slot) const { return programs[static_cast<size_t>(slot)]; }
    bool isOpen(int slot) const {
        return slot >= 0 && slot < kProgramSlots && programOpen[static_cast<size_t>(slot)];
    }

    // Creates the window of a slot 0..29 (a fresh, empty program) and makes it
    // current; slots above 29 are ignored. Returns false for those.
    bool openProgram(int slot);
    // Destroys the slot's program unconditionally (questions are the caller's).
    void destroyProgram(int slot);
    void setCurrent(int slot);
    void setModified(int slot, bool flag);
    void clearProgram(int slot);
    void notifyRows(int slot);
    void notifyStatus(int slot);

    // Number for a sub-program called `name` (see the sub-program dialog).
    int subProgramNumberForName(const std::string& name) const;
    // Rewrites the comment of every SubProg row of Main calling `subNumber`.
    // Returns the rows changed so the caller can refresh their captions.
    std::vector<int> updateCallRows(int subNumber, const std::string& fileName);

    void clearClipboard() { clipboard.clear(); }
};

// "Main - [ %s ]" for slot 0, "Sub-%d [ %s ]" otherwise.
std::string windowCaption(int slot, const std::string& name);
// File name without folder and extension.
std::string baseName(const std::string& path);
// File name without folder, and the folder part with a trailing '/' (or
// empty): the two halves of support::splitPath.
std::string fileNamePart(const std::string& path);
std::string folderPart(const std::string& path);
// The path with the extension of its file name part removed / replaced.
std::string withoutExtension(const std::string& path);
std::string withExtension(const std::string& path, const std::string& extension);

}  // namespace flowtile::model
