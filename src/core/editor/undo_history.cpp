/*
 * Records each editing change as one step holding only the rows that differ before and after it,
 * and replays those steps for undo and redo. A change must be opened with begin before the edit
 * and closed with end after it; nested begins only count depth, and the outermost end diffs the
 * snapshot against the present rows. Each slot's history ends on a state remembered as an opening
 * count plus a row hash, and validate drops a history whose program no longer matches before it is
 * used. Step and row limits are enforced by dropping the oldest steps.
 */
#include "core/editor/undo_history.h"

#include <algorithm>
#include <functional>

#include "core/context/app_context.h"

namespace flowtile::editor {

using model::FLOWTILE;

// The I/O configuration and the palette state it goes with.
struct UndoHistory::Setup {
    model::IoConfig io;
    context::PaletteState palette;
};

// The change being made: the program as it was when the change opened.
struct UndoHistory::Open {
    int slot = 0;
    Tracks tracks = Tracks::Rows;
    std::vector<FLOWTILE> items;
    std::vector<std::string> captions;
    View view;
    bool modified = false;
    // Set only for a RowsAndSetup change; record compares its io with the present one to tell
    // whether the set-up changed.
    std::shared_ptr<const Setup> setup;
};

namespace {

// A hash of every field of every row: tells whether a program still holds
// the rows its history ends on without keeping a copy of them.
std::uint64_t rowsHash(const std::vector<FLOWTILE>& items) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    // The row count is folded into the seed, so the length counts as well as the row contents.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ items.size();
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * kPrime; };
    for (const FLOWTILE& r : items) {
        // Two fields are packed into one 64-bit word per mix; going through uint32_t keeps a
        // negative field from sign-extending over the upper half.
        mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.sno)) << 32) |
            static_cast<std::uint32_t>(r.cno));
        mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.indent)) << 32) |
            static_cast<std::uint32_t>(r.val1));
        mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.val2)) << 32) |
            static_cast<std::uint32_t>(r.val3));
        // The std::hash value is only compared within one run, so its implementation-defined
        // result is enough.
        mix(std::hash<std::string>{}(r.cmt));
        h ^= h >> 29;
    }
    return h;
}

// Captions are kept beside the rows; a view may not have filled them yet.
void alignCaptions(model::Program& p) {
    // Keeps captions and highlighted as long as items, so record and apply can use one index range
    // for all three.
    p.captions.resize(p.items.size());
    p.highlighted.resize(p.items.size());
}

}  // namespace

UndoHistory::UndoHistory(context::AppContext& ctx, std::array<int, model::kProgramSlots>& selection)
    : ctx_(ctx), selection_(selection) {}

UndoHistory::~UndoHistory() = default;

bool UndoHistory::tracked(int slot) const { return ctx_.store.isOpen(slot) && !ctx_.codeStyle(); }

UndoHistory::View UndoHistory::view(int slot) const {
    const model::Program& p = ctx_.store.at(slot);
    return View{selection_[static_cast<std::size_t>(slot)], p.scrollV, p.scrollH};
}

bool UndoHistory::validate(int slot) {
    if (!tracked(slot)) return false;
    Program& h = history(slot);
    if (h.fresh) return true;
    // A history is usable only while the slot has the same opening count and the same rows as when
    // remember last ran; a fresh history has nothing to compare.
    if (h.generation != ctx_.store.openings[static_cast<std::size_t>(slot)] ||
        h.stateHash != rowsHash(ctx_.store.at(slot).items)) {
        // The stale history is dropped but true is still returned, so the caller starts a new
        // history on the present rows.
        clear(slot);
    }
    return true;
}

void UndoHistory::remember(int slot) {
    Program& h = history(slot);
    h.fresh = false;
    // Runs after every recorded, undone, redone or saved state, so validate always compares
    // against the state the history ends on.
    h.generation = ctx_.store.openings[static_cast<std::size_t>(slot)];
    h.stateHash = rowsHash(ctx_.store.at(slot).items);
}

void UndoHistory::begin(int slot, Tracks tracks) {
    if (open_) {
        // A nested begin only deepens the open change; its slot and tracks are ignored, so the
        // outermost begin decides what is recorded.
        ++depth_;
        return;
    }
    // For an untracked slot open_ stays null and depth_ stays 0, so the matching end returns at
    // once.
    if (!validate(slot)) return;
    model::Program& p = ctx_.store.at(slot);
    alignCaptions(p);
    open_ = std::make_unique<Open>();
    open_->slot = slot;
    open_->tracks = tracks;
    open_->items = p.items;
    open_->captions = p.captions;
    open_->view = view(slot);
    open_->modified = p.modified;
    if (tracks == Tracks::RowsAndSetup) {
        open_->setup = std::make_shared<const Setup>(Setup{ctx_.io, ctx_.palette});
    }
    depth_ = 1;
}

void UndoHistory::end() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    // Rechecks the slot, which may have been closed or switched to the C-Code style while the
    // change was open; open_ is reset either way.
    if (open_ && tracked(open_->slot)) record();
    open_.reset();
}

void UndoHistory::record() {
    const Open& o = *open_;
    model::Program& p = ctx_.store.at(o.slot);
    alignCaptions(p);
    const bool setupChanged = o.setup && !(o.setup->io == ctx_.io);

    // The rows between the common head and the common tail changed.
    const std::size_t n0 = o.items.size();
    const std::size_t n1 = p.items.size();
    auto same = [&](std::size_t a, std::size_t b) {
        return o.items[a] == p.items[b] && o.captions[a] == p.captions[b];
    };
    std::size_t head = 0;
    while (head < n0 && head < n1 && same(head, head)) ++head;
    std::size_t tail = 0;
    while (tail < n0 - head && tail < n1 - head && same(n0 - 1 - tail, n1 - 1 - tail)) ++tail;
    // An edit that changed nothing records no step and keeps the redo path.
    if (head == n0 && head == n1 && !setupChanged) return;

    Program& h = history(o.slot);
    if (h.fresh) {
        h.steps.clear();
        h.position = 0;
        h.storedRows = 0;
        // Position 0 is the state the change opened on, which matches the file only if the program
        // was unmodified then.
        h.savedAt = o.modified ? -1 : 0;
    }
    // A new change ends the redo path.
    while (h.steps.size() > h.position) {
        h.storedRows -= h.steps.back().rows();
        h.steps.pop_back();
    }
    // The saved state was in the discarded redo path, so no reachable position matches the file
    // any more.
    if (h.savedAt > static_cast<long>(h.position)) h.savedAt = -1;

    Step s;
    s.first = static_cast<int>(head);
    const auto first = static_cast<std::ptrdiff_t>(head);
    s.before.assign(o.items.begin() + first, o.items.end() - static_cast<std::ptrdiff_t>(tail));
    s.beforeCaptions.assign(o.captions.begin() + first,
                            o.captions.end() - static_cast<std::ptrdiff_t>(tail));
    s.after.assign(p.items.begin() + first, p.items.end() - static_cast<std::ptrdiff_t>(tail));
    s.afterCaptions.assign(p.captions.begin() + first,
                           p.captions.end() - static_cast<std::ptrdiff_t>(tail));
    s.viewBefore = o.view;
    s.viewAfter = view(o.slot);
    if (setupChanged) {
        s.setupBefore = o.setup;
        s.setupAfter = std::make_shared<const Setup>(Setup{ctx_.io, ctx_.palette});
    }
    h.storedRows += s.rows();
    h.steps.push_back(std::move(s));
    h.position = h.steps.size();
    trim(h);
    remember(o.slot);
}

void UndoHistory::trim(Program& h) {
    // At least one step is always kept, even when it alone passes kMaxStoredRows.
    while (h.steps.size() > 1 && (h.steps.size() > kMaxSteps || h.storedRows > kMaxStoredRows)) {
        h.storedRows -= h.steps.front().rows();
        h.steps.pop_front();
        if (h.position > 0) --h.position;
        // The state before the dropped step can no longer be reached.
        h.savedAt = h.savedAt > 0 ? h.savedAt - 1 : -1;
    }
}

void UndoHistory::apply(int slot, const Step& step, bool forward) {
    model::Program& p = ctx_.store.at(slot);
    alignCaptions(p);
    const std::vector<FLOWTILE>& gone = forward ? step.before : step.after;
    const std::vector<FLOWTILE>& rows = forward ? step.after : step.before;
    const std::vector<std::string>& captions = forward ? step.afterCaptions : step.beforeCaptions;
    const auto first = static_cast<std::ptrdiff_t>(step.first);
    const auto last = first + static_cast<std::ptrdiff_t>(gone.size());
    // Assumes the program holds exactly the rows the step left at step.first, which validate
    // checks before every undo or redo.
    p.items.erase(p.items.begin() + first, p.items.begin() + last);
    p.items.insert(p.items.begin() + first, rows.begin(), rows.end());
    p.captions.erase(p.captions.begin() + first, p.captions.begin() + last);
    p.captions.insert(p.captions.begin() + first, captions.begin(), captions.end());
    p.highlighted.erase(p.highlighted.begin() + first, p.highlighted.begin() + last);
    // Restored rows come back unhighlighted.
    p.highlighted.insert(p.highlighted.begin() + first, rows.size(), false);

    // Row-only steps carry no set-up, leaving the I/O configuration and palette as they are.
    if (const auto& setup = forward ? step.setupAfter : step.setupBefore) {
        ctx_.io = setup->io;
        ctx_.palette = setup->palette;
    }
    const View& v = forward ? step.viewAfter : step.viewBefore;
    selection_[static_cast<std::size_t>(slot)] = std::max(0, std::min(v.row, p.count()));
    p.scrollV = v.scrollV;
    p.scrollH = v.scrollH;
}

bool UndoHistory::canUndo(int slot) {
    // Nothing is undone or redone while a change is open, so a step is never applied in the middle
    // of one being recorded.
    if (open_ || !validate(slot)) return false;
    return history(slot).position > 0;
}

bool UndoHistory::canRedo(int slot) {
    if (open_ || !validate(slot)) return false;
    const Program& h = history(slot);
    return h.position < h.steps.size();
}

bool UndoHistory::undo(int slot) {
    if (!canUndo(slot)) return false;
    Program& h = history(slot);
    // Undo steps position back and then replays that step backward; redo replays the step at
    // position forward and then advances.
    --h.position;
    apply(slot, h.steps[h.position], false);
    remember(slot);
    ctx_.store.notifyRows(slot);
    // The modified flag clears only on the saved position; a savedAt of -1 never matches.
    ctx_.store.setModified(slot, static_cast<long>(h.position) != h.savedAt);
    return true;
}

bool UndoHistory::redo(int slot) {
    if (!canRedo(slot)) return false;
    Program& h = history(slot);
    apply(slot, h.steps[h.position], true);
    ++h.position;
    remember(slot);
    ctx_.store.notifyRows(slot);
    ctx_.store.setModified(slot, static_cast<long>(h.position) != h.savedAt);
    return true;
}

void UndoHistory::markSaved(int slot) {
    if (!validate(slot)) return;
    Program& h = history(slot);
    h.savedAt = static_cast<long>(h.position);
    remember(slot);
}

void UndoHistory::clear(int slot) {
    if (slot < 0 || slot >= model::kProgramSlots) return;
    // Back to a fresh history: the next recorded step starts a new one.
    history(slot) = Program{};
}

void UndoHistory::clearAll() {
    for (int s = 0; s < model::kProgramSlots; ++s) clear(s);
}

std::size_t UndoHistory::stepCount(int slot) const { return history(slot).steps.size(); }

std::size_t UndoHistory::storedRows(int slot) const { return history(slot).storedRows; }

int UndoHistory::selectedRow(int slot) const { return selection_[static_cast<std::size_t>(slot)]; }

}  // namespace flowtile::editor
