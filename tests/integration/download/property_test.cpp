// The one property of a download that matters, over random images and random
// fault schedules of the virtual board (NAKs, lost replies, replies split
// across reads, failed flash writes, refused addresses, a flash too small,
// a slow erase, a refused or lost RESET, silence, an unplugged line, damaged HEX files, Ctrl+C at any moment), for
// both boards: flowtilec download exits 0 only when the board's flash holds
// the image byte for byte and the board was told to start it; every failure
// ends within a bounded time with a non-zero exit and a message that names a
// cause.
//
// Our virtual board was written from the same reading as the host, so this
// test does not trust its answers: only the flash file it leaves behind.
//
//   integration_download_property [--runs=N] [--seed=S]
// runs N schedules (default 24) from seed S (default 1); a failing run prints
// its seed, and --runs=1 --seed=<that seed> repeats it alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hex_record.h"
#include "vboard_process.h"

namespace {

int gRuns = 24;
unsigned gSeed = 1;

// A failure must end by then: the status exchange gives up after 10 s, and a
// few phases may each wait for it.
constexpr int kBoundSeconds = 45;
// The hard stop that shows a hang (the run is then reported, not waited for).
constexpr int kKillSeconds = 120;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quoteArgs(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += " " + a;
    return s;
}

struct Schedule {
    bool arm = true;
    std::string image;  // the bytes the flash must hold (ARM: the .bin; PIC: the program)
    std::string file;   // what is sent (ARM: the image; PIC: its HEX text)
    std::vector<std::string> board;  // the virtual board's options
    bool damaged = false;            // a damaged HEX file: never a success
    double cancelAfter = 0;          // seconds to Ctrl+C (0: none)
    std::string describe() const {
        std::string d = (arm ? "ARM" : "PIC") + quoteArgs(board);
        if (damaged) d += " (damaged HEX file)";
        if (cancelAfter > 0) d += " (Ctrl+C after " + std::to_string(cancelAfter) + " s)";
        return d;
    }
};

std::string randomBytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

Schedule makeSchedule(unsigned seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    Schedule s;
    s.arm = seed % 2 == 1;
    std::vector<std::string>& b = s.board;
    b = {"--baud", "115200", "--turnaround-ms", std::to_string(pick(0, 2))};
    if (s.arm) {
        s.image = randomBytes(rng, static_cast<std::size_t>(pick(1, 6 * 1024)));
        s.file = s.image;
        const int packets = static_cast<int>(s.image.size() / 240) + 12;
        b.insert(b.begin(), {chance(30) ? "--arm-app" : "--arm-loader"});
        if (chance(50)) b.insert(b.end(), {"--split-replies", "--seed", std::to_string(seed)});
        if (chance(25)) b.insert(b.end(), {"--nak-every", std::to_string(pick(2, 9))});
        if (chance(20)) b.insert(b.end(), {"--drop-reply", std::to_string(pick(2, packets * 3))});
        if (chance(20))
            b.insert(b.end(), {"--flash-fail", std::to_string(pick(1, packets / 2 + 1))});
        if (chance(10)) b.insert(b.end(), {"--flash-fail-every", std::to_string(pick(2, 8))});
        if (chance(10)) {
            // A flash that ends inside the image: the download is refused.
            const long size = (0x2800 + static_cast<long>(s.image.size()) / 2) / 1024 * 1024 + 1024;
            if (size < 0x2800 + static_cast<long>(s.image.size()))
                b.insert(b.end(), {"--flash-size", std::to_string(size)});
        } else if (chance(8)) {
            b.insert(b.end(), {"--app-start", "0x3000"});
        }
        if (chance(10))
            b.insert(b.end(), {"--silent-after-packets", std::to_string(pick(1, packets))});
        if (chance(10))
            b.insert(b.end(), {"--disconnect-after-packets", std::to_string(pick(1, packets)),
                               "--on-disconnect", "hangup"});
        if (chance(10)) b.insert(b.end(), {"--reset-fault", chance(50) ? "nak" : "lost"});
        if (chance(15)) b.insert(b.end(), {"--erase-ms", std::to_string(pick(5, 40))});
    } else {
        // A PIC program of whole 16-byte records at 0, with the extended
        // address and end records around it.
        const std::size_t size = static_cast<std::size_t>(pick(1, 96)) * 16;
        s.image = randomBytes(rng, size);
        s.file = hexRecord(0, 4, std::string("\0\0", 2));
        for (std::size_t at = 0; at < size; at += 16)
            s.file += hexRecord(static_cast<unsigned>(at), 0, s.image.substr(at, 16));
        s.file += hexRecord(0, 1, "");
        const int records = static_cast<int>(size / 16) + 2;
        if (chance(15)) {
            // Damaged files: the end record missing, a zero-length data
            // record where the end was, a record of no known type, a bad sum.
            s.damaged = true;
            const std::string end = hexRecord(0, 1, "");
            std::string body = s.file.substr(0, s.file.size() - end.size());
            switch (pick(0, 3)) {
                case 0:
                    s.file = body;
                    break;
                case 1:
                    s.file = body + hexRecord(0x10, 0, "") + hexRecord(0, 0, s.image.substr(0, 16));
                    break;
                case 2:
                    s.file = body + hexRecord(0, static_cast<unsigned>(pick(6, 255)), "") + end;
                    break;
                default: {
                    const std::size_t at = static_cast<std::size_t>(pick(0, records - 2)) * 45 + 3;
                    body[at] = body[at] == '0' ? '1' : '0';  // a digit of a record's count or address
                    s.file = body + end;
                    break;
                }
            }
        }
        b.insert(b.begin(), {"--pic-loader", "NB Loader2520", "--board", "Nimbus"});
        if (chance(50)) b.insert(b.end(), {"--split-replies", "--seed", std::to_string(seed)});
        if (chance(25)) b.insert(b.end(), {"--nak-every", std::to_string(pick(2, 30))});
        if (chance(20)) b.insert(b.end(), {"--drop-reply", std::to_string(pick(3, records + 3))});
        if (chance(10))
            b.insert(b.end(), {"--silent-after-packets", std::to_string(pick(1, records))});
        if (chance(10))
            b.insert(b.end(), {"--disconnect-after-packets", std::to_string(pick(1, records)),
                               "--on-disconnect", "hangup"});
    }
    // Ctrl+C at a random moment, often in the first second (the probe, the
    // auto start, the loader's start).
    if (chance(20)) s.cancelAfter = chance(50) ? pick(1, 10) / 10.0 : pick(10, 40) / 10.0;
    return s;
}

// A message that names why: a failure box with its text, the lost line's
// box, or no loader at all.
bool namesACause(const std::string& err) {
    const auto box = err.find("\nError: ");
    if (box != std::string::npos) {
        const std::size_t text = box + 8;
        return text < err.size() && err[text] != '\n';
    }
    return err.find("Disconnected!") != std::string::npos ||
           err.find("The download was cancelled.") != std::string::npos ||
           err.find("no loader answered") != std::string::npos ||
           err.find("Can't connect") != std::string::npos;
}

struct Verdict {
    bool ok = true;
    std::string why;
    bool succeeded = false;  // the download reported success (and the flash held the image)
};

Verdict runSchedule(unsigned seed) {
    const Schedule s = makeSchedule(seed);
    char pattern[] = "/tmp/flowtile-prop-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string flash = dir + "/flash.bin";
    std::vector<std::string> args = s.board;
    args.insert(args.end(), {"--flash", flash, "--log", dir + "/vboard.log"});
    Verdict v;
    {
        VboardProcess board(args);
        if (!board.started()) return {false, "the virtual board did not start"};
        const std::string image = dir + (s.arm ? "/User.bin" : "/User.Hex");
        std::ofstream(image, std::ios::binary) << s.file;
        char cancel[64] = "";
        if (s.cancelAfter > 0)
            std::snprintf(cancel, sizeof cancel, "timeout -s INT --preserve-status %.1f ",
                          s.cancelAfter);
        const std::string cmd = "timeout -s KILL " + std::to_string(kKillSeconds) + " " + cancel +
                                std::string(FLOWTILE_PORTABLE_DIR) + "/flowtilec download '" +
                                image + "' --port " + board.path() + " --board " +
                                (s.arm ? "arm" : "pic") + " --lang en --ini '" + dir +
                                "/none.ini' > '" + dir + "/out.txt' 2> '" + dir + "/err.txt'";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(cmd.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string err = readFile(dir + "/err.txt");
        const std::string flashBytes = readFile(flash);
        const std::size_t at = s.arm ? 0x2800 : 0;
        const bool exact = flashBytes.size() >= at + s.image.size() &&
                           flashBytes.compare(at, s.image.size(), s.image) == 0;
        // Told to start: the ARM loader's RESET, the PIC loader's "R" (which
        // the board may read a moment after flowtilec ended).
        bool started = false;
        for (int i = 0; code == 0 && i < 40 && !started; ++i) {
            started = readFile(dir + "/vboard.log").find(s.arm ? "arm reset" : "pic run") !=
                      std::string::npos;
            if (!started) ::usleep(50000);
        }
        std::ostringstream why;
        if (code == 0 && !exact) {
            why << "success reported, but the flash does not hold the image";
        } else if (code == 0 && s.damaged) {
            why << "success reported for a damaged HEX file";
        } else if (code == 0 && !started) {
            why << "success reported, but the board was not told to start the program";
        } else if (code != 0 && code != 1) {
            why << "ended with exit status " << code << (code == 137 ? " (hung, killed)" : "");
        } else if (code == 1 && seconds > kBoundSeconds) {
            why << "the failure took " << seconds << " s";
        } else if (code == 1 && !namesACause(err)) {
            why << "the failure names no cause";
        }
        v.succeeded = code == 0;
        if (!why.str().empty()) {
            v = {false, why.str() + "\n  schedule: " + s.describe() + "\n  stderr: " + err, false};
        }
    }
    if (v.ok && std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::perror("rm");
    if (!v.ok) v.why += "\n  kept: " + dir;
    return v;
}

TEST(DownloadProperty, SuccessOnlyWithTheImageInFlashAndFailuresNamedInBoundedTime) {
    std::printf("seed %u, %d runs\n", gSeed, gRuns);
    std::atomic<int> next{0};
    std::atomic<int> succeeded{0}, failed{0};
    std::mutex report;
    const auto worker = [&] {
        for (int i = next++; i < gRuns; i = next++) {
            const unsigned seed = gSeed + static_cast<unsigned>(i);
            const Verdict v = runSchedule(seed);
            ++(v.succeeded ? succeeded : failed);
            std::lock_guard<std::mutex> lock(report);
            if (v.ok) continue;
            ADD_FAILURE() << "run with --seed=" << seed << ": " << v.why;
        }
    };
    // Three downloads at a time: each mostly waits on its paced line.
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();
    std::printf("%d downloads succeeded with the image in flash, %d failed\n", succeeded.load(),
                failed.load());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--runs=", 0) == 0) gRuns = std::atoi(arg.c_str() + 7);
        if (arg.rfind("--seed=", 0) == 0)
            gSeed = static_cast<unsigned>(std::strtoul(arg.c_str() + 7, nullptr, 10));
    }
    return RUN_ALL_TESTS();
}
