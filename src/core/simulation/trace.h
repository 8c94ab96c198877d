// The trace of a run as CSV: a header, then one line per sample (every
// 10 ms of simulated time): time, pose, the running row, motors, the
// connectors, the LEDs and the variables A..P. Fixed decimals, so the same
// run gives the same bytes.
#pragma once

#include <string>

#include "core/simulation/simulator.h"

namespace flowtile::simulation {

// "t_ms,x_mm,y_mm,heading_deg,slot,row,motor_l,motor_r,motor_x,cn1,...,led_grn,...,A,...,P"
std::string traceHeader(int connectorCount);

// One line (without its line end). slot is the program slot (0 Main), row
// 1-based; both empty before the first row.
std::string traceLine(const Sample& s, int connectorCount);

}  // namespace flowtile::simulation
