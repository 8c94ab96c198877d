// Values for the board program's lines, so the tools look alive: a sine, step or
// ramp wave (or a constant) per connector and per compass axis, from defaults or
// from a small script file.
#pragma once

#include <string>
#include <vector>

namespace vboard {

struct Wave {
    enum class Kind { Sine, Step, Ramp, Const };
    Kind kind = Kind::Const;
    double low = 0, high = 0;
    double periodMs = 1000;
    double phase = 0;  // 0 .. 1, fraction of the period
    int at(double ms) const;
};

class Generator {
public:
    Generator(int connectors, int fullScale);
    // Reads "CN<k> KIND ARGS", "heading|pitch|roll KIND ARGS", "roles DIGITS" lines.
    bool loadScript(const std::string& path, std::string& roles, std::string& error);
    bool scripted(int connector) const { return scripted_[static_cast<size_t>(connector)]; }
    int value(int connector, double ms) const {
        return waves_[static_cast<size_t>(connector)].at(ms);
    }
    // Field values of the "D:" line: heading 0..359, pitch + 180, roll + 90.
    int heading(double ms) const { return heading_.at(ms); }
    int pitch(double ms) const { return pitch_.at(ms); }
    int roll(double ms) const { return roll_.at(ms); }

private:
    std::vector<Wave> waves_;
    std::vector<bool> scripted_;
    Wave heading_, pitch_, roll_;
};

}  // namespace vboard
