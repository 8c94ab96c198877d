// The simulation's User.c: the board's own text with one row marker per
// executed row. A marker is a call of q_sim_row(slot, row) placed on the
// row's first line, so the file keeps the board build's line numbers and its
// line map; the child notes the row there and counts the time rows take.
#pragma once

#include <string>

#include "core/codegen/assembly.h"
#include "core/codegen/build_target.h"
#include "core/codegen/line_map.h"
#include "core/codegen/statements.h"
#include "core/model/command.h"
#include "core/support/status.h"

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::simulation {

// "q_sim_row(slot,row)" (row 0-based).
std::string markerCall(int slot, int row);

// The row's first line with its marker, by the row's kind: a condition
// (If, Else If, While) evaluates it inside the condition, so it runs each
// time the test is made; a For row's in its test; an Else row's after its
// brace; every other row's before its statement. A literal C row that is a
// preprocessor line or starts with "else" keeps no marker (one in front
// would break it). `line` is the text before indentation.
std::string markedLine(int slot, int row, const model::FLOWTILE& rec, const std::string& line);

// The generator hook that puts the markers in.
codegen::RowHook rowMarkerHook();

// User.c (with markers) and the type header of the current program, as a
// build of the live configuration would write them, in `folder` (ending in
// '/'); Main's sub-program calls are read from their files as in a build.
struct SimulationSource {
    codegen::BuildTarget target;  // its buildFolder is `folder`
    codegen::LineMap lineMap;     // User.c line -> program and row
    codegen::TextLines text;      // User.c
};
support::Expected<SimulationSource> writeSimulationSource(context::AppContext& ctx,
                                                          const std::string& folder);

}  // namespace flowtile::simulation
