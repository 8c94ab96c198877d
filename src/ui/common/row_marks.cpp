/*
 * Holds the per-slot run marks (one lit row across all slots, heat values, breakpoint sets and
 * counter texts) and announces each real change through changed(slot), so views repaint only what
 * moved. Setters compare first and return without signals when nothing differs, and invalid slots
 * are ignored.
 */
#include "ui/common/row_marks.h"

namespace flowtile::ui {

void RowMarks::setLit(int slot, int row) {
    // An invalid slot or a negative row both mean no lit row, stored as (-1, -1).
    if (!valid(slot) || row < 0) slot = row = -1;
    if (slot == litSlot_ && row == litRow_) return;
    const int before = litSlot_;
    litSlot_ = slot;
    litRow_ = row;
    // Only the slot losing the light repaints here; when the row moves inside one slot, a single
    // changed follows.
    if (before >= 0 && before != slot) emit changed(before);
    if (slot >= 0) {
        emit changed(slot);
        emit litMoved(slot, row);
    }
}

void RowMarks::setHeat(int slot, std::vector<float> heat) {
    if (!valid(slot)) return;
    auto& h = heat_[static_cast<size_t>(slot)];
    if (h == heat) return;
    h = std::move(heat);
    emit changed(slot);
}

float RowMarks::heat(int slot, int row) const {
    if (!valid(slot) || row < 0) return 0;
    const auto& h = heat_[static_cast<size_t>(slot)];
    return static_cast<size_t>(row) < h.size() ? h[static_cast<size_t>(row)] : 0.0f;
}

void RowMarks::clearRun() {
    setLit(-1, -1);
    for (int slot = 0; slot < kSlots; ++slot) {
        auto& h = heat_[static_cast<size_t>(slot)];
        auto& c = counters_[static_cast<size_t>(slot)];
        // Breakpoints survive a cleared run, and slots already empty send no repaint.
        if (h.empty() && c.empty()) continue;
        h.clear();
        c.clear();
        emit changed(slot);
    }
}

bool RowMarks::breakpoint(int slot, int row) const {
    return valid(slot) && breaks_[static_cast<size_t>(slot)].count(row) > 0;
}

void RowMarks::toggleBreakpoint(int slot, int row) {
    setBreakpoint(slot, row, !breakpoint(slot, row));
}

void RowMarks::setBreakpoint(int slot, int row, bool on) {
    // Returning when the state already matches keeps both signals limited to actual changes.
    if (!valid(slot) || row < 0 || breakpoint(slot, row) == on) return;
    auto& b = breaks_[static_cast<size_t>(slot)];
    if (on)
        b.insert(row);
    else
        b.erase(row);
    emit breakpointChanged(slot, row, on);
    emit changed(slot);
}

const std::set<int>& RowMarks::breakpoints(int slot) const {
    // A static empty set gives invalid slots a reference that stays valid after the call.
    static const std::set<int> none;
    return valid(slot) ? breaks_[static_cast<size_t>(slot)] : none;
}

void RowMarks::setCounterTexts(int slot, std::vector<QString> texts) {
    if (!valid(slot)) return;
    auto& c = counters_[static_cast<size_t>(slot)];
    if (c == texts) return;
    c = std::move(texts);
    // Texts are stored while hidden but trigger a repaint only while counters are shown.
    if (countersShown_) emit changed(slot);
}

QString RowMarks::counterText(int slot, int row) const {
    if (!valid(slot) || row < 0 || !countersShown_) return {};
    const auto& c = counters_[static_cast<size_t>(slot)];
    return static_cast<size_t>(row) < c.size() ? c[static_cast<size_t>(row)] : QString();
}

void RowMarks::setCountersShown(bool on) {
    if (countersShown_ == on) return;
    countersShown_ = on;
    emit changed(-1);
}

}  // namespace flowtile::ui
