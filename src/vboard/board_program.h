// The program a board runs after reset: the banner with the board word, the
// sensor, compass and Pixy streams, LEDs, outputs, servos, the sub-board choice
// and the clock, driven by text commands; and the hand-over to the ARM boot
// loader (55 55 answered with CC, then 21).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "generator.h"
#include "line_reader.h"
#include "role.h"

namespace vboard {

class BoardProgram : public Role {
public:
    BoardProgram(Context& context, Generator& generator, std::string roles);
    void enter(TimePoint now) override;
    void onByte(uint8_t byte, TimePoint now) override;
    void tick(TimePoint now) override;
    std::optional<TimePoint> nextWake() const override;

    static constexpr int kLedCount = 6;

private:
    void execute(const std::string& line, TimePoint now);
    void setPin(char kind, const std::string& line);
    void clockPart(const std::string& line, TimePoint now);
    void sendLine(const std::string& text, TimePoint now);
    std::string banner() const;
    std::string rolesLine() const;
    std::string valuesLine(double ms) const;
    std::string compassLine(double ms) const;
    std::string pixyLine(double ms) const;
    std::string clockLine() const;
    int streamValue(int connector, double ms) const;

    Context& ctx_;
    Generator& generator_;
    const std::string roles_;
    const int connectors_;
    const int fullScale_;
    LineReader lines_;
    uint8_t previous_ = 0;
    bool handoverArmed_ = false;
    TimePoint startedAt_{};
    std::optional<TimePoint> nextValues_, nextCompass_, nextPixy_;
    std::array<bool, kLedCount> leds_{};
    std::vector<bool> outputs_;
    std::vector<int> servos_;
    int subBoard_ = 0;
    bool subBoardChosen_ = false;
    long clockOffsetS_ = 0;
    std::array<int, 6> clockSet_{};
    int clockHave_ = 0;
};

}  // namespace vboard
