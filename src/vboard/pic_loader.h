// The PIC boards' text loader: a banner naming the loader, the update question,
// then one Intel HEX record a line, each answered with "." (or "Checksum error",
// "out of range"). Like the real loader it stores the program only when the
// end-of-file record comes, and while it takes records a lone "R" (the first
// byte of a line) starts the board program, whatever the flash holds: the
// "R" of a "Reset" sent to it runs the old program and the "eset" is lost.
#pragma once

#include <string>

#include "line_reader.h"
#include "role.h"

namespace vboard {

// Program memory of the chip the loader name mentions (16, 32 or 64 KiB).
size_t picFlashSize(const std::string& loaderName);

class PicLoader : public Role {
public:
    explicit PicLoader(Context& context);
    void enter(TimePoint now) override;
    void onByte(uint8_t byte, TimePoint now) override;
    void tick(TimePoint now) override;
    std::optional<TimePoint> nextWake() const override { return lines_.deadline(); }

private:
    // Done: the end record came; records after it begin a new program.
    enum class State { Question, Records, Done };
    void startTransfer(TimePoint now);
    void newImage();
    void storeImage();
    void onLine(const std::string& line, TimePoint now);
    void record(const std::string& line, TimePoint now);
    void replyLine(const char* text, TimePoint now);
    void run();

    Context& ctx_;
    LineReader lines_;
    State state_ = State::Question;
    uint32_t base_ = 0;
    size_t appEnd_ = 0;
    long goodRecords_ = 0;
    Bytes image_;  // the records taken since the transfer began, stored at the end
    size_t imageBytes_ = 0;
};

}  // namespace vboard
