// A started application context with the desktop serial link, for the view
// tests of the windows that talk to the board: message boxes are recorded
// (and answered with `answer`), the settings file lies in a fresh folder.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "serial/fakes.h"
#include "ui/serial/link_host.h"
#include "ui_fixture.h"

namespace flowtile::ui::test {

struct LinkSetup {
    context::AppContext ctx;
    serial::testing::RecordingUi ui;
    QTemporaryDir dir;
    std::unique_ptr<LinkHost> host;
    explicit LinkSetup(int language, context::Answer answer = context::Answer::Ok) {
        startContext(ctx, dir);
        ui.answer = answer;
        ctx.ui = &ui;
        ctx.settings.language = language;
        host = std::make_unique<LinkHost>(ctx);
    }
    serial::Link& link() { return host->link(); }
};

}  // namespace flowtile::ui::test
