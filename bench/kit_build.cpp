// The ARM build of the sample program, side by side in one run: compiling its
// User.c alone, a first build (the controller library compiled too) and a
// second build (the library's objects kept in the build folder). The second
// build's time divided by User.c's alone is the figure that matters (goal ≤ 4).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

const std::string kPortable = FLOWTILE_PORTABLE_DIR;
const std::string kKit = kPortable + "/Build/ARM/Build_V2.0.0";

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/flowtile-kitbench-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Folder() {
        if (std::system(("rm -rf '" + path + "'").c_str()) != 0) {
        }
    }
    bool run(const std::string& command) const {
        return std::system(("cd '" + path + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    }
};

double seconds(const std::string& command, const Folder& folder, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = folder.run(command) && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ArmBuildOfTheSample(benchmark::State& state) {
    Folder f;
    if (!f.run(kPortable + "/flowtilec generate '" + kPortable + "/User/Sample.Fwt' --out .")) {
        state.SkipWithError("flowtilec generate failed");
        return;
    }
    const std::string userOnly =
        "arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -std=gnu11 "
        "-Os -g -Wall -ffunction-sections -fdata-sections -I. -I'" + kKit +
        "/../../common/include' -c User.c -o alone.o";
    const std::string build = "sh '" + kKit + "/cltm4c1233.Bat' > err.txt";
    double alone = 0, first = 0, second = 0;
    int n = 0;
    bool ok = true;
    for (auto _ : state) {
        alone += seconds(userOnly, f, ok);
        f.run("rm -rf .libcache");
        first += seconds(build, f, ok);
        second += seconds(build, f, ok);
        ++n;
        state.SetIterationTime(second / n);
    }
    if (!ok) {
        state.SkipWithError("a build failed");
        return;
    }
    state.counters["user_c_alone_ms"] = 1000 * alone / n;
    state.counters["first_build_ms"] = 1000 * first / n;
    state.counters["second_build_ms"] = 1000 * second / n;
    state.counters["ratio"] = second / alone;
}
BENCHMARK(BM_ArmBuildOfTheSample)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
