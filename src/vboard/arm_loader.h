// The ARM board's serial boot loader: auto-baud, packets of size, checksum and
// data, each answered with ACK (00 CC) or NAK (00 33); the status of the last
// command is asked for with GET_STATUS and must be acknowledged by the host.
#pragma once

#include "role.h"

namespace vboard {

class ArmLoader : public Role {
public:
    // fromApplication: entered through the application's hand-over, where the
    // line is already in step and no auto-baud comes.
    ArmLoader(Context& context, bool fromApplication);
    void enter(TimePoint now) override;
    void onByte(uint8_t byte, TimePoint now) override;

    static constexpr uint8_t kAck = 0xCC;
    static constexpr uint8_t kNak = 0x33;
    enum Command : uint8_t {
        Ping = 0x20,
        Download = 0x21,
        Run = 0x22,
        GetStatus = 0x23,
        SendData = 0x24,
        Reset = 0x25
    };
    enum Status : uint8_t {
        Success = 0x40,
        UnknownCommand = 0x41,
        InvalidCommand = 0x42,
        InvalidAddress = 0x43,
        FlashFail = 0x44
    };

private:
    enum class State { Size, Checksum, Data, StatusAck };
    void handlePacket(TimePoint now);
    void download(TimePoint now);
    void sendData(TimePoint now);
    void acknowledge(bool ack, TimePoint now);

    Context& ctx_;
    bool fromApplication_;
    State state_ = State::Size;
    bool inStep_ = false;        // auto-baud done or a packet understood
    bool halfAutoBaud_ = false;  // one 0x55 seen while not in step
    uint8_t size_ = 0;
    uint8_t checksum_ = 0;
    Bytes data_;
    uint8_t status_ = Success;
    uint32_t address_ = 0;
    uint32_t remaining_ = 0;
    long goodPackets_ = 0;
    long programSteps_ = 0;
};

}  // namespace vboard
