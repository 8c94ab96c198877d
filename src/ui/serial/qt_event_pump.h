// The serial waits' event pump in the desktop app: Qt events are handled,
// then the wait blocks briefly on the port's descriptor (at most the few
// milliseconds the link asks for), so a waiting exchange keeps the window
// alive and sees its reply as soon as it comes.
#pragma once

#include <QElapsedTimer>

#include "core/serial/event_pump.h"

namespace flowtile::ui {

class QtEventPump : public serial::EventPump {
public:
    QtEventPump() { clock_.start(); }
    std::uint64_t nowMs() override;
    void dispatch(int maxBlockMs, int readHandle) override;
    void sleepMs(int ms) override;

private:
    QElapsedTimer clock_;
};

}  // namespace flowtile::ui
