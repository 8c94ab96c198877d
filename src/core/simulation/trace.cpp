/*
 * Turns simulator samples into CSV text. traceHeader() names the columns in exactly the order
 * traceLine() writes them, so the header and every line need the same connectorCount. The LED and
 * variable columns are fixed by kLeds and kVars.
 */
#include "core/simulation/trace.h"

#include <cmath>
#include <cstdio>

namespace flowtile::simulation {

// Connector columns run cn1..cnN. The header has six LED names and sixteen letters A..P, matching
// kLeds and kVars.
std::string traceHeader(int connectorCount) {
    std::string h = "t_ms,x_mm,y_mm,heading_deg,slot,row,motor_l,motor_r,motor_x";
    for (int n = 1; n <= connectorCount; ++n) h += ",cn" + std::to_string(n);
    h += ",led_grn,led_red1,led_red2,led_red3,led_grn2,led_grn3";
    for (char v = 'A'; v <= 'P'; ++v) h += std::string(",") + v;
    return h;
}

std::string traceLine(const Sample& s, int connectorCount) {
    char buf[128];
    // -0.0 would print as "-0.0": a sign that says nothing.
    auto fixed = [](double v) { return std::abs(v) < 0.05 ? 0.0 : v; };
    std::snprintf(buf, sizeof buf, "%lld,%.1f,%.1f,%.1f,", static_cast<long long>(s.ms),
                  fixed(s.pose.x), fixed(s.pose.y),
                  fixed(s.pose.headingDeg >= 359.95 ? 0.0 : s.pose.headingDeg));
    std::string line = buf;
    // Before the first row, the slot and row are two empty fields, so the line reads ",,". The row
    // is printed 1-based.
    if (s.slot >= 0)
        line += std::to_string(s.slot) + "," + std::to_string(s.row + 1);
    else
        line += ",";
    for (int m : s.motor) line += "," + std::to_string(m);
    for (int n = 0; n < connectorCount && n < kMaxConnectors; ++n)
        line += "," + std::to_string(s.connector[static_cast<size_t>(n)]);
    for (int l : s.led) line += "," + std::to_string(l);
    for (int v : s.vars) line += "," + std::to_string(v);
    return line;
}

}  // namespace flowtile::simulation
