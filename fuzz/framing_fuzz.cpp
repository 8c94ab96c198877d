// Random byte streams in random chunks into the receive framing, under every
// board kind, window state and delimiter: nothing may crash, a line never
// passes 4097 bytes and the bytes held between polls never grow.
//
// Input layout: byte 0 chooses the board kind, ETX delimiter, settings window
// and the download state; then records of [chunk length, time step, bytes...].
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/serial/framing.h"
#include "core/serial/link.h"

namespace {

using namespace flowtile::serial;

struct Host : FramingHost {
    int download = 0;
    bool setup = false;
    std::size_t lines = 0;
    LoaderPhase loaderPhase() const override { return static_cast<LoaderPhase>(download); }
    bool settingsWindowShown() const override { return setup; }
    void onLine(std::span<const std::uint8_t> line) override {
        if (line.size() > Framing::kLineLimit + 1) std::abort();
        // The display text in both modes must be buildable from any line.
        const std::string plain = Link::displayText(line, false);
        const std::string binary = Link::displayText(line, true);
        if (binary.size() != line.size() * 4) std::abort();
        ++lines;
        // A line may move the download window on (as the loader's lines do).
        if (!line.empty() && line[0] == 'Q') download = (download + 1) % 4;
    }
    void writeByte(std::uint8_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    Framing framing;
    framing.configure(
        {(mode & 1) != 0, (mode & 2) != 0, static_cast<std::uint32_t>(mode >> 4) * 10});
    framing.reset(0);
    Host host;
    host.setup = (mode & 4) != 0;
    host.download = (mode >> 2) & 3;
    ReplyState reply;
    std::uint64_t now = 0;
    std::size_t i = 1;
    while (i < size) {
        const std::size_t chunk = data[i++];
        const std::uint64_t step = i < size ? data[i++] : 0;
        const std::size_t n = std::min(chunk, size - i);
        now += step;
        const std::size_t heldBefore = framing.heldBytes();
        if (framing.wantsInput()) {
            framing.poll(std::span(data + i, n), now, reply, host);
        } else {
            framing.poll({}, now, reply, host);
            if (framing.heldBytes() >= heldBefore && heldBefore > 0) std::abort();
        }
        if (framing.buffer().size() > Framing::kLineLimit + 1) std::abort();
        if (framing.heldBytes() > n + heldBefore) std::abort();
        i += n;
        if (reply.replySeen && (now & 1)) reply.clearReply();
        if (reply.loaderStatus && (now & 2)) reply.loaderStatus = 0;
    }
    // Silence hands on what is left; held bytes drain poll by poll.
    for (int k = 0; k < 8 && !framing.wantsInput(); ++k) framing.poll({}, now, reply, host);
    return 0;
}
