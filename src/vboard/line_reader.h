// Text commands as the PC frames them: an optional head byte (SOH or STX) that
// starts the line afresh, and an end byte of CR, LF or ETX (CR LF gives one
// line); a line without any end byte is taken after a short silence. This is
// how the controller library's command reader treats them too.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "link.h"

namespace vboard {

class LineReader {
public:
    static constexpr auto kSilence = std::chrono::milliseconds(50);
    static constexpr size_t kMaxLine = 256;

    // The complete line when this byte ends one (empty lines are not returned).
    std::optional<std::string> feed(uint8_t byte, TimePoint now) {
        switch (byte) {
            case 0x01:
            case 0x02:
                line_.clear();
                return std::nullopt;
            case 0x00:
            case 0x03:
            case 0x0A:
            case 0x0D:
                return take();
            default:
                if (line_.size() < kMaxLine) line_ += static_cast<char>(byte);
                lastByteAt_ = now;
                return std::nullopt;
        }
    }
    // The partial line once the silence has passed.
    std::optional<std::string> idle(TimePoint now) {
        if (!line_.empty() && now - lastByteAt_ >= kSilence) return take();
        return std::nullopt;
    }
    std::optional<TimePoint> deadline() const {
        if (line_.empty()) return std::nullopt;
        return lastByteAt_ + kSilence;
    }
    const std::string& partial() const { return line_; }
    void clear() { line_.clear(); }

private:
    std::optional<std::string> take() {
        if (line_.empty()) return std::nullopt;
        std::string out;
        out.swap(line_);
        return out;
    }
    std::string line_;
    TimePoint lastByteAt_{};
};

}  // namespace vboard
