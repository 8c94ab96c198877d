// A link over the scripted port with a fake clock for the robot tools' models:
// every line a model sends is recorded with the fake time it left at.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/context/app_context.h"
#include "core/serial/link.h"
#include "serial/fakes.h"

namespace flowtile::tools::testing {

struct ToolFixture {
    context::AppContext ctx;
    serial::testing::RecordingUi ui;
    serial::testing::FakePort port;
    serial::testing::FakePump pump;
    serial::Link link{ctx, port, pump};
    std::vector<std::pair<std::string, std::uint64_t>> sent;  // line, time

    ToolFixture() {
        ctx.ui = &ui;
        ctx.settings.language = 1;
        ctx.settings.portName = "/dev/fake-board";
        for (std::size_t n = 0; n < ctx.lang.LangMsg[1].size(); ++n) ctx.lang.LangMsg[1][n] = "msg" + std::to_string(n);
        port.devices["/dev/fake-board"].answer = [this](const std::string& bytes) {
            std::string line = bytes;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            sent.emplace_back(line, pump.now);
            return std::string();
        };
        link.comOpen(false);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.first);
        return out;
    }
};

// A value line as the board program writes it: "CN1=vvvv CN2=vvvv ... LED=grr"
// and on the ARM board " GLED2=g GLED3=g".
inline std::string valueLine(const std::vector<int>& values, const std::string& leds,
                             const std::string& tail = {}) {
    std::string line;
    char buf[32];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "CN%zu=%04d ", i + 1, values[i]);
        line += buf;
    }
    return line + "LED=" + leds + tail;
}

// "io[0]=d io[1]=d ..." with the given digits, then the tail ("ID:3").
inline std::string configLine(const std::string& roles, const std::string& tail = {}) {
    std::string line;
    for (std::size_t i = 0; i < roles.size(); ++i)
        line += "io[" + std::to_string(i) + "]=" + roles[i] + " ";
    return line + tail;
}

}  // namespace flowtile::tools::testing
