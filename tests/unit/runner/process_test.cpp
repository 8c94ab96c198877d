/*
 * Tests the POSIX process launcher by running small sh scripts written into a temp folder.
 * runScript writes the script, sets the program to sh with the script as its only argument, and
 * starts it with systemProcessLauncher, returning null if the start fails. Each test opens an
 * output file, hands its descriptor to the spec, closes its own copy once the child has started,
 * and reads the file back afterwards. The tests cover the working folder, the environment, the
 * stderr modes, an empty stdin, wait timeouts, killing the whole process group, and start
 * failures. processEnds polls for a pid to disappear.
 */
#include "core/support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "app/temp_folder.h"

using namespace flowtile;
using flowtile::testing::readBytes;
using flowtile::testing::TempFolder;
using flowtile::testing::writeBytes;

namespace {

int openOut(const std::string& path) {
    // O_CLOEXEC keeps this descriptor from reaching a child by inheritance, so it gets there only
    // through the spec. Returns -1 on failure.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::unique_ptr<support::Process> runScript(const TempFolder& tmp, const std::string& script,
                                            support::ProcessSpec spec) {
    writeBytes(tmp / "script.sh", script);
    spec.program = "sh";
    // Overrides program and args only; the working folder, environment and descriptors in spec
    // pass through as the caller set them.
    spec.args = {tmp / "script.sh"};
    auto started = support::systemProcessLauncher().start(spec);
    // The failure detail is dropped, and callers check for a null pointer.
    return started ? std::move(*started) : nullptr;
}

// True once `pid` is gone (or only a zombie waiting for its reaper), within
// a generous time.
bool processEnds(pid_t pid) {
    // At most 500 polls with 10 ms sleeps, about 5 s in all.
    for (int i = 0; i < 500; ++i) {
        // kill with signal 0 only tests whether the pid exists. A zombie still exists, so a Z
        // state in /proc/<pid>/stat also counts as ended.
        if (::kill(pid, 0) != 0 ||
            readBytes("/proc/" + std::to_string(pid) + "/stat").find(" Z ") != std::string::npos)
            return true;
        ::usleep(10000);
    }
    return false;
}

}  // namespace

TEST(PosixProcess, OutputFolderEnvironmentAndExitCode) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "work");
    const int fd = openOut(tmp / "out.txt");
    ASSERT_GE(fd, 0);
    support::ProcessSpec spec;
    spec.workingFolder = tmp / "work";
    // PATH keeps /usr/bin:/bin so the script's commands resolve. FLOWTILE_X carries a space and a
    // semicolon to show values pass through unsplit.
    spec.environment = {{"PATH", "/flowtile-test/bin:/usr/bin:/bin"}, {"FLOWTILE_X", "a b;c"}};
    spec.stdoutFd = fd;
    // Merge sends stderr to the stdout descriptor, so err follows the stdout lines in the same
    // file.
    spec.stderrMode = support::StderrMode::Merge;
    auto p =
        runScript(tmp, "echo hi\npwd\necho \"$PATH|$FLOWTILE_X\"\necho err >&2\nexit 3\n", spec);
    ::close(fd);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->wait(10000));
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(p->exitCode(), 3);
    // Compared against the canonical path, with any symlinks in the temp folder path resolved.
    const std::string work = std::filesystem::canonical(tmp / "work").string();
    EXPECT_EQ(readBytes(tmp / "out.txt"),
              "hi\n" + work + "\n/flowtile-test/bin:/usr/bin:/bin|a b;c\nerr\n");
    // The child's environment must not leak into this test process.
    EXPECT_EQ(std::getenv("FLOWTILE_X"), nullptr);
}

TEST(PosixProcess, DiscardedStderrAndNoInput) {
    TempFolder tmp;
    const int fd = openOut(tmp / "out.txt");
    support::ProcessSpec spec;
    spec.stdoutFd = fd;
    spec.stderrMode = support::StderrMode::Discard;
    // `read` gets end of input at once instead of waiting for a key.
    auto p = runScript(tmp, "echo err >&2\nread x || echo no-input\n", spec);
    ::close(fd);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->wait(10000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(readBytes(tmp / "out.txt"), "no-input\n");
}

TEST(PosixProcess, WaitTimesOutAndKillEndsTheGroup) {
    TempFolder tmp;
    const int fd = openOut(tmp / "out.txt");
    support::ProcessSpec spec;
    spec.stdoutFd = fd;
    // The batch starts a child of its own; kill must end both.
    auto p = runScript(tmp, "sleep 30 &\necho $! \nsleep 30\n", spec);
    ::close(fd);
    ASSERT_TRUE(p);
    const auto t0 = std::chrono::steady_clock::now();
    // wait(20) must return false, and only after at least 20 ms.
    EXPECT_FALSE(p->wait(20));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
    EXPECT_TRUE(p->isRunning());
    // exitCode is -1 while the process still runs.
    EXPECT_EQ(p->exitCode(), -1);
    // Wait until the background sleep's pid has been written.
    std::string pidText;
    // Uses wait(10) as a pause and rereads the file until the pid line ends with a newline, for up
    // to 500 tries.
    for (int i = 0; i < 500 && pidText.find('\n') == std::string::npos; ++i) {
        p->wait(10);
        pidText = readBytes(tmp / "out.txt");
    }
    p->kill();
    EXPECT_FALSE(p->isRunning());
    // 137 is 128 plus SIGKILL's number, 9.
    EXPECT_EQ(p->exitCode(), 128 + 9);
    // stoi reads the leading digits of the pid line.
    EXPECT_TRUE(processEnds(std::stoi(pidText)));
}

TEST(PosixProcess, WhatABatchLeavesRunningEndsWithIt) {
    TempFolder tmp;
    const int fd = openOut(tmp / "out.txt");
    support::ProcessSpec spec;
    spec.stdoutFd = fd;
    // A kit that starts a helper in the background and ends at once.
    auto p = runScript(tmp, "sleep 300 &\necho $!\nexit 0\n", spec);
    ::close(fd);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->wait(10000));
    EXPECT_EQ(p->exitCode(), 0);
    const std::string pidText = readBytes(tmp / "out.txt");
    ASSERT_FALSE(pidText.empty());
    // The background sleep 300 must be gone after the shell has already exited by itself.
    EXPECT_TRUE(processEnds(std::stoi(pidText)));
}

TEST(PosixProcess, StartFailures) {
    TempFolder tmp;
    support::ProcessSpec spec;
    spec.program = "flowtile-no-such-program";
    const auto noProgram = support::systemProcessLauncher().start(spec);
    ASSERT_FALSE(noProgram);
    // The failure text names the program that could not be found.
    EXPECT_NE(noProgram.failure().text().find("flowtile-no-such-program"), std::string::npos);

    spec.program = "sh";
    spec.args = {"-c", "true"};
    spec.workingFolder = tmp / "missing";
    const auto noFolder = support::systemProcessLauncher().start(spec);
    ASSERT_FALSE(noFolder);
    // A missing working folder stops the start, and the text names it.
    EXPECT_NE(noFolder.failure().text().find("missing"), std::string::npos);

    writeBytes(tmp / "plain.txt", "not a program");
    spec.program = tmp / "plain.txt";
    // The folder is cleared so that only the non-executable file can cause the failure.
    spec.workingFolder.clear();
    EXPECT_FALSE(support::systemProcessLauncher().start(spec));
}
