// Any bytes as a HEX file into the reader, and as loader lines into the
// download window's line handler in each state and product: nothing may
// crash, and nothing is read past the data (the input is copied into a
// buffer of exactly its size, so the address sanitizer sees any over-read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "core/download/download_session.h"
#include "core/download/hex_file.h"
#include "core/download/loader_lines.h"
#include "core/serial/link.h"

namespace {

using namespace flowtile;

// A port that never opens: the handler must not need one.
struct NoPort : serial::Port {
    support::Status open(const serial::PortConfig& c) override {
        return support::Failure{c.device, 0, 0, "none"};
    }
    void close() override {}
    bool isOpen() const override { return false; }
    serial::LineState lineState() override { return {}; }
    long read(std::uint8_t*, std::size_t) override { return 0; }
    bool write(const std::uint8_t*, std::size_t) override { return false; }
    bool flush() override { return false; }
    void setDtr(bool) override {}
    void setRts(bool) override {}
};
struct NoPump : serial::EventPump {
    std::uint64_t t = 0;
    std::uint64_t nowMs() override { return ++t; }
    void dispatch(int, int) override {}
    void sleepMs(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size ? size : 1]);
    if (size) std::memcpy(exact.get(), data, size);
    const std::span<const std::uint8_t> bytes(exact.get(), size);

    auto records = download::readHexRecords(bytes, "fuzz.Hex");
    if (records) {
        std::size_t last = 0;
        for (const auto& r : *records) {
            if (r.endOffset > size || r.endOffset < last) std::abort();
            last = r.endOffset;
            if (download::recordAddress(r.text) && r.text.size() < 7) std::abort();
            (void)download::isEndRecord(r.text);
        }
    }
    const std::string_view text(reinterpret_cast<const char*>(exact.get()), size);
    (void)download::recordAddress(text);

    context::AppContext ctx;
    NoPort port;
    NoPump pump;
    serial::Link link(ctx, port, pump);
    download::DownloadSession window(ctx, link);
    const std::uint8_t mode = size ? data[0] : 0;
    ctx.profile = static_cast<model::ProductProfile>(mode % 5);
    ctx.io.mcu2620 = (mode >> 3) & 1;
    ctx.io.boardArm = (mode >> 4) & 1;
    window.onShow();
    window.state = static_cast<download::DownloadState>(1 + ((mode >> 5) % 3));
    download::handleLoaderLine(window, text);
    if (window.state == download::DownloadState::Closed) std::abort();
    return 0;
}
