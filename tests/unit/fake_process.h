// A scripted process launcher for the build: the "child" runs for a number
// of wait slices and does its work (a callback standing for the batch file)
// when started.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/support/process.h"

namespace flowtile::testing {

class FakeProcess : public support::Process {
public:
    FakeProcess(int slices, bool* killed) : killed_(killed), left_(slices) {}
    bool isRunning() override { return left_ > 0; }
    bool wait(int) override {
        if (left_ > 0) --left_;
        return left_ == 0;
    }
    int exitCode() const override { return left_ > 0 ? -1 : 0; }
    void kill() override {
        *killed_ = true;
        left_ = 0;
    }

private:
    bool* killed_;
    int left_;
};

class FakeLauncher : public support::ProcessLauncher {
public:
    std::vector<support::ProcessSpec> started;
    std::function<void(const support::ProcessSpec&)> work;
    bool failStart = false;
    int slices = 3;
    bool killed = false;  // whether the last process was killed
    support::Expected<std::unique_ptr<support::Process>> start(
        const support::ProcessSpec& spec) override {
        started.push_back(spec);
        if (failStart) return support::Failure{{}, 0, 0, "refused"};
        if (work) work(spec);
        return std::unique_ptr<support::Process>(std::make_unique<FakeProcess>(slices, &killed));
    }
};

}  // namespace flowtile::testing
