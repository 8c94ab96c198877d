/*
 * Runs the serial Link from the Qt event loop: each timer tick runs the link's service step, then
 * sets the timer to the link's poll interval while the port is open, or 200 ms while it is closed.
 */
#include "ui/serial/link_host.h"

namespace flowtile::ui {

namespace {
constexpr int kClosedTickMs = 200;  // while the port is closed the timer only looks in
}

LinkHost::LinkHost(context::AppContext& ctx, QObject* parent)
    : QObject(parent), link_(std::make_unique<serial::Link>(ctx, port_, pump_)) {
    link_->statusChanged = [this] { emit statusChanged(); };
    connect(&timer_, &QTimer::timeout, this, &LinkHost::tick);
    timer_.start(kClosedTickMs);
}

LinkHost::~LinkHost() { link_->comClose(); }

void LinkHost::tick() {
    link_->service();
    const int interval = link_->opened() ? link_->pollIntervalMs() : kClosedTickMs;
    // Sets the interval only when it differs, so a tick whose pace is unchanged does not restart
    // the timer.
    if (timer_.interval() != interval) timer_.setInterval(interval);
}

}  // namespace flowtile::ui
