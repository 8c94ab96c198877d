// A fresh application context for a view test: settings from a scratch
// folder, both language files from the source tree.
#pragma once

#include <QTemporaryDir>
#include <string>

#include "app/app_context.h"

namespace flowtile::ui::test {

inline void startContext(app::AppContext& ctx, const QTemporaryDir& dir) {
    const std::string folder = dir.path().toStdString() + "/";
    app::startApplication(ctx, folder + "flowtile", folder + "flowtile.ini");
    ctx.lang.LangFile[0] = std::string(FLOWTILE_SOURCE_DIR) + "/data/Japanese.Txt";
    ctx.lang.LangFile[1] = std::string(FLOWTILE_SOURCE_DIR) + "/data/English.Txt";
    ctx.lang.loadLanguage(0);
    ctx.lang.loadLanguage(1);
    ctx.settings.DatPath_ = folder;
    ctx.userFolder = folder;
}

}  // namespace flowtile::ui::test
