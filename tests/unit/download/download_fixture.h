// A download window over the scripted port and the fake clock, with a view
// that records what the window asks of it, and image files in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/download/download_session.h"
#include "core/serial/link.h"
#include "fake_loaders.h"
#include "serial/fakes.h"

namespace flowtile::download::testing {

using namespace flowtile::serial::testing;
using serial::Link;

// Each call the window makes lands in `calls`, in order: "chime", "timer", and "close N".
// `stopAutoStartTimer` only clears `timerRunning` and is not recorded, and `refresh` is ignored.
struct RecordingView : DownloadView {
    std::vector<std::string> calls;
    int closedWith = 0;
    bool timerRunning = false;
    void refresh() override {}
    void playChime() override { calls.push_back("chime"); }
    void startAutoStartTimer() override {
        timerRunning = true;
        calls.push_back("timer");
    }
    void stopAutoStartTimer() override { timerRunning = false; }
    void closeWindow(int result) override {
        closedWith = result;
        calls.push_back("close " + std::to_string(result));
    }
};

// Members are built in the order declared, so `link` comes after `ctx`, `port` and `pump`, and
// `window` after `ctx` and `link`, since each takes references to the earlier ones.
struct DownloadFixture : ::testing::Test {
    context::AppContext ctx;
    RecordingUi ui;
    FakePort port;
    FakePump pump;
    Link link{ctx, port, pump};
    DownloadSession window{ctx, link};
    RecordingView view;
    std::string folder;

    // `arm` defaults to true for the ARM loader, and the PIC tests pass false. The port name set
    // here is the key that `attach` registers the fake device under. `mkdtemp` fills in the `X`s
    // of `pattern` in place.
    explicit DownloadFixture(bool arm = true) {
        ctx.ui = &ui;
        ctx.io.boardArm = arm;
        ctx.settings.language = 1;
        ctx.settings.portName = "/dev/ttyUSB0";
        window.setView(&view);
        char pattern[] = "/tmp/flowtile-dl-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    // The temporary folder and every image written into it are removed with a shell `rm -rf`. A
    // failure is only reported and does not fail the test.
    ~DownloadFixture() override {
        std::string cmd = "rm -rf '" + folder + "'";
        if (std::system(cmd.c_str()) != 0) std::perror("rm");
    }

    // An `ASSERT_TRUE` failure here returns from `attach` only, so the caller's test body keeps
    // running after a failed open.
    void attach(std::function<std::string(const std::string&)> answer) {
        port.devices["/dev/ttyUSB0"] = FakeDevice{true, std::move(answer)};
        ASSERT_TRUE(link.comOpen(true));
    }

    // Writes the bytes in binary mode and points the window's image folder and name at the file,
    // so the next Start reads it.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        window.imageFolder = folder;
        window.imageName = name;
        return folder + "/" + name;
    }

    // Shows the window and presses Start, running the auto start at once.
    void showAndStart() {
        window.onShow();
        window.startClicked();
        // Instead of waiting on the clock, the auto start runs once, and only if the view was
        // asked to start its timer.
        if (view.timerRunning) window.autoStartTimer();
    }

    std::vector<std::string> logLines() const { return window.logLines(); }
    bool logHas(const std::string& line) const {
        for (const auto& l : window.logLines())
            if (l == line) return true;
        return false;
    }
};

// Fills `size` bytes from the index alone, so the image is the same on every run. For example, i=1
// gives 7 and i=251 gives (1757+1)&0xFF = 222; the i/251 term keeps the bytes from repeating every
// 256.
inline std::string patternImage(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

}  // namespace flowtile::download::testing
