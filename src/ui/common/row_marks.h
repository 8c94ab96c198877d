// What a run shows on the rows of the program windows: the row lit where
// the program stands, the heat trail of rows run lately, the breakpoints a
// click in a row's margin sets, and the per-row counters. The simulator
// window writes it, the program windows draw it; both hold the one instance
// the main window owns.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <set>
#include <vector>

#include "core/model/command.h"

namespace flowtile::ui {

class RowMarks : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = model::kProgramSlots;

    explicit RowMarks(QObject* parent = nullptr) : QObject(parent) {}

    // The row lit in `slot` (-1: none); every other slot's lit row goes out.
    void setLit(int slot, int row);
    int litSlot() const { return litSlot_; }
    int litRow() const { return litRow_; }

    // Glow of each row of `slot`, 0 (none) .. 1 (ran in the last frame).
    void setHeat(int slot, std::vector<float> heat);
    float heat(int slot, int row) const;
    void clearRun();  // no lit row, no heat, no counters

    bool breakpoint(int slot, int row) const;
    void toggleBreakpoint(int slot, int row);
    void setBreakpoint(int slot, int row, bool on);
    const std::set<int>& breakpoints(int slot) const;

    // Counters shown beside the rows ("" none) while counters are on.
    void setCounterTexts(int slot, std::vector<QString> texts);
    QString counterText(int slot, int row) const;
    void setCountersShown(bool on);
    bool countersShown() const { return countersShown_; }

signals:
    // The program windows repaint `slot` (-1: all).
    void changed(int slot);
    // The lit row moved to a row (the window comes forward, the row into view).
    void litMoved(int slot, int row);
    void breakpointChanged(int slot, int row, bool on);

private:
    bool valid(int slot) const { return slot >= 0 && slot < kSlots; }

    int litSlot_ = -1;
    int litRow_ = -1;
    std::array<std::vector<float>, kSlots> heat_;
    std::array<std::set<int>, kSlots> breaks_;
    std::array<std::vector<QString>, kSlots> counters_;
    bool countersShown_ = false;
};

}  // namespace flowtile::ui
