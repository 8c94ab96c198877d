/*
 * Produces the board's changing values. Each Wave maps a time in milliseconds to an integer
 * through its kind, low and high bounds, period and phase. Generator holds one wave per connector
 * and one each for heading, pitch and roll, all set to defaults in the constructor. loadScript can
 * then replace single waves, read a roles string, and mark the connectors it touches as scripted,
 * which BoardProgram uses for distance connectors.
 */
#include "generator.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace vboard {

int Wave::at(double ms) const {
    // f is the position within the period, shifted by the phase. Example: period 4000, phase 0.25,
    // ms 1000 gives f 0.5, so a sine reads its midpoint and a step switches from low to high. A
    // period of zero or less freezes f at 0.
    double f = periodMs > 0 ? std::fmod(ms / periodMs + phase, 1.0) : 0.0;
    double v = low;
    switch (kind) {
        case Kind::Sine:
            v = low + (high - low) * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * f));
            break;
        case Kind::Step:
            v = f < 0.5 ? low : high;
            break;
        case Kind::Ramp:
            v = low + (high - low) * f;
            break;
        case Kind::Const:
            v = low;
            break;
    }
    // lround rounds halves away from zero, so a ramp reaching 359.99 reports 360.
    return static_cast<int>(std::lround(v));
}

Generator::Generator(int connectors, int fullScale)
    : waves_(static_cast<size_t>(connectors)), scripted_(static_cast<size_t>(connectors), false) {
    for (int k = 0; k < connectors; ++k) {
        Wave& w = waves_[static_cast<size_t>(k)];
        // Every fourth connector (index 3, 7, ...) gets a step wave, the rest sines; all swing
        // between 10% and 90% of full scale. The growing periods and phases (fmod wraps a phase
        // above 1) keep connectors out of step.
        w.kind = k % 4 == 3 ? Wave::Kind::Step : Wave::Kind::Sine;
        w.low = fullScale * 0.1;
        w.high = fullScale * 0.9;
        w.periodMs = 3000 + 700 * k;
        w.phase = 0.13 * k;
    }
    // Heading ramps through a full turn every 20 s. Pitch and roll swing 30 either side of 180 and
    // 90.
    heading_ = {Wave::Kind::Ramp, 0, 359.99, 20000, 0};
    pitch_ = {Wave::Kind::Sine, 150, 210, 7000, 0};
    roll_ = {Wave::Kind::Sine, 60, 120, 5000, 0.25};
}

bool Generator::loadScript(const std::string& path, std::string& roles, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Text after '#' is a comment, and lines left blank are skipped.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string target, kind;
        if (!(words >> target)) continue;
        auto fail = [&](const char* why) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (target == "roles") {
            if (!(words >> roles)) return fail("roles needs digits");
            continue;
        }
        Wave* wave = nullptr;
        size_t cn = 0;
        if (target == "heading") {
            wave = &heading_;
        } else if (target == "pitch") {
            wave = &pitch_;
        } else if (target == "roll") {
            wave = &roll_;
        } else if (target.rfind("CN", 0) == 0 && target.size() > 2) {
            for (char c : target.substr(2)) {
                // The cn > 100 test stops long digit strings before they can overflow; the range
                // check below then rejects numbers outside 1..connectors.
                if (c < '0' || c > '9' || cn > 100) return fail("no such connector");
                cn = cn * 10 + static_cast<size_t>(c - '0');
            }
            if (cn < 1 || cn > waves_.size()) return fail("no such connector");
            wave = &waves_[cn - 1];
            scripted_[cn - 1] = true;
        } else {
            return fail("expected CN<k>, heading, pitch, roll or roles");
        }
        if (!(words >> kind)) return fail("missing kind");
        // A fresh Wave means a scripted line replaces the whole wave, with phase 0 and, for const,
        // the default period. Example: "CN2 ramp 0 1023 2000" gives connector index 1 a two-second
        // ramp.
        Wave w;
        if (kind == "const") {
            w.kind = Wave::Kind::Const;
            if (!(words >> w.low)) return fail("const needs a value");
        } else {
            if (kind == "sine") {
                w.kind = Wave::Kind::Sine;
            } else if (kind == "step") {
                w.kind = Wave::Kind::Step;
            } else if (kind == "ramp") {
                w.kind = Wave::Kind::Ramp;
            } else {
                return fail("kind must be sine, step, ramp or const");
            }
            if (!(words >> w.low >> w.high >> w.periodMs)) return fail("needs LOW HIGH PERIOD_MS");
        }
        *wave = w;
    }
    // Reading stops at the first bad line; waves set by lines before it stay in place.
    return true;
}

}  // namespace vboard
