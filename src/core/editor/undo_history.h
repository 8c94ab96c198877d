// Undo and redo of the changes to a program's rows, one history per program.
//
// A change is opened before an editing operation and closed after it (a
// Scope does both); the rows that differ between the two moments become one
// step: the first differing row and the rows before and after it (a common
// head and tail are left out), so a step costs memory in proportion to what
// it changed, not to the program's size. Undo and redo put those rows back
// together with the selected row, the scroll position and the modified flag
// (a program undone or redone to the state it was saved in is not
// modified). The I/O set-up step also keeps the I/O configuration and the
// palette state of both moments.
//
// A history belongs to the rows it was recorded on: when the program was
// changed by anything that was not recorded (a file read into its window,
// the window closed and opened again), the history is dropped rather than
// applied to other rows. New and Open clear every history; the C-Code style
// keeps none (its text editor has its own undo).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/model/command.h"
#include "core/model/io_config.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::editor {

class UndoHistory {
public:
    // Steps kept per program, and rows kept in them all: the oldest steps go
    // first when either is passed.
    static constexpr std::size_t kMaxSteps = 200;
    static constexpr std::size_t kMaxStoredRows = 100000;

    enum class Tracks { Rows, RowsAndSetup };

    // `selection` holds each program's selected row (the editor's position):
    // read when a change opens and closes, set again by undo and redo.
    UndoHistory(context::AppContext& ctx, std::array<int, model::kProgramSlots>& selection);
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Opens a change of program `slot`; changes opened inside it (one editing
    // operation running another) join it. Does nothing for a slot that is not
    // open or in the C-Code style.
    void begin(int slot, Tracks tracks = Tracks::Rows);
    // Closes the change opened last; the outermost close records the step.
    void end();

    // Opens a change for its lifetime.
    class Scope {
    public:
        Scope(UndoHistory& history, int slot, Tracks tracks = Tracks::Rows) : history_(history) {
            history_.begin(slot, tracks);
        }
        ~Scope() { history_.end(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        UndoHistory& history_;
    };

    bool canUndo(int slot);
    bool canRedo(int slot);
    // False when there is nothing to undo (or redo); the rows, selection,
    // scroll position, modified flag (and set-up) are restored otherwise, and
    // the store is told.
    bool undo(int slot);
    bool redo(int slot);

    // The program was written to its file: the present state is the saved one.
    void markSaved(int slot);
    void clear(int slot);
    void clearAll();

    std::size_t stepCount(int slot) const;
    std::size_t storedRows(int slot) const;
    int selectedRow(int slot) const;

private:
    struct View {
        int row = 0;
        int scrollV = 0;
        int scrollH = 0;
    };
    struct Setup;
    struct Step {
        int first = 0;
        std::vector<model::FLOWTILE> before;
        std::vector<model::FLOWTILE> after;
        std::vector<std::string> beforeCaptions;
        std::vector<std::string> afterCaptions;
        View viewBefore;
        View viewAfter;
        std::shared_ptr<const Setup> setupBefore;  // the set-up step only
        std::shared_ptr<const Setup> setupAfter;
        std::size_t rows() const { return before.size() + after.size(); }
    };
    struct Program {
        std::deque<Step> steps;
        std::size_t position = 0;  // steps applied
        long savedAt = 0;          // position whose rows are the file's; -1 none
        bool fresh = true;         // nothing recorded since the last clear
        std::uint64_t stateHash = 0;
        unsigned generation = 0;
        std::size_t storedRows = 0;
    };
    struct Open;

    Program& history(int slot) { return programs_[static_cast<std::size_t>(slot)]; }
    const Program& history(int slot) const { return programs_[static_cast<std::size_t>(slot)]; }
    bool tracked(int slot) const;
    // Drops the history of `slot` when its rows are no longer those it
    // recorded; false when it is unusable (dropped, or not tracked).
    bool validate(int slot);
    void remember(int slot);
    void record();
    void trim(Program& h);
    View view(int slot) const;
    void apply(int slot, const Step& step, bool forward);

    context::AppContext& ctx_;
    std::array<int, model::kProgramSlots>& selection_;
    std::array<Program, model::kProgramSlots> programs_;
    std::unique_ptr<Open> open_;
    int depth_ = 0;
};

}  // namespace flowtile::editor
