// The desktop app's serial link: the one POSIX port, the Qt event pump and
// the Link, plus the timer that runs the receive side's poll step from the
// ordinary event loop at the link's pace (20 ms, or 100 ms while the ARM
// receiver paces itself). The waits of the link poll the port themselves.
// The main window owns one LinkHost for the whole run and hands link() to
// the communication settings, download and tool windows.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "core/serial/link.h"
#include "core/serial/posix_port.h"
#include "ui/serial/qt_event_pump.h"

namespace flowtile::ui {

class LinkHost : public QObject {
    Q_OBJECT
public:
    explicit LinkHost(context::AppContext& ctx, QObject* parent = nullptr);
    ~LinkHost() override;

    serial::Link& link() { return *link_; }

signals:
    // Status panel 0 (ctx.mainStatus0) changed from the receive side ("COM:OFF").
    void statusChanged();

private:
    void tick();

    serial::PosixPort port_;
    QtEventPump pump_;
    std::unique_ptr<serial::Link> link_;
    QTimer timer_;
};

}  // namespace flowtile::ui
