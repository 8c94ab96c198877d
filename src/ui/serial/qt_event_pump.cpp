#include "ui/serial/qt_event_pump.h"

#include <poll.h>

#include <QCoreApplication>
#include <QThread>

namespace flowtile::ui {

std::uint64_t QtEventPump::nowMs() { return static_cast<std::uint64_t>(clock_.elapsed()) + 1; }

void QtEventPump::dispatch(int maxBlockMs, int readHandle) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (maxBlockMs <= 0) return;
    // Bytes from the board end the block at once; window events wait at
    // most the block, which the link keeps to a few milliseconds.
    pollfd p{readHandle, POLLIN, 0};
    ::poll(&p, readHandle >= 0 ? 1 : 0, maxBlockMs);
}

void QtEventPump::sleepMs(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace flowtile::ui
