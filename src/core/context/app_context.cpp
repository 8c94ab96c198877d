#include "core/context/app_context.h"

#include <cstdio>

#include "core/context/install_paths.h"

namespace flowtile::context {

void startApplication(AppContext& ctx, const std::string& executablePath,
                      const std::string& settingsPath,
                      const std::optional<StartEnvironment>& environment) {
    ctx.programFolder = model::folderPart(executablePath);
    ctx.startupWarnings.clear();
    const InstallPaths paths = prepareInstallPaths(
        gatherInstallInputs(ctx.programFolder,
                            model::fileNamePart(settingsPathFor(executablePath))),
        ctx.startupWarnings);
    ctx.settingsPath = settingsPath.empty() ? paths.settingsPath : settingsPath;
    ctx.kitBase = paths.kitBase;
    const StartEnvironment machine{paths.defaultsFiles, localeLanguage()};
    const StartEnvironment& env = environment ? *environment : machine;
    // The robot chosen decides the profile, and the profile the defaults of
    // everything else.
    const SettingsSources sources{ctx.settingsPath, env.defaultsFiles, env.firstRunLanguage};
    ctx.applicationTitle = ctx.requestedTitle.empty() ? settingsTitle(sources) : ctx.requestedTitle;
    const ProfileChoice choice = selectProfile(ctx.applicationTitle);
    ctx.profile = choice.profile;
    ctx.profileLabel = choice.label;
    applyDefaultSetup(ctx, 1);
    loadSettings(ctx.settings, ctx.io, ctx.profile,
                 SettingsFolders{ctx.programFolder, paths.userFolder, paths.kitBase}, sources);
    ctx.settings.title = ctx.applicationTitle;
    // The packed set-up must carry the connector roles just read from the
    // settings file: the set-up dialog unpacks it when shown, and a stale
    // packed default would silently replace the user's roles.
    ctx.io.encodeSetup();
    ctx.userFolder = ctx.settings.dataFolder;
    // An installed program folder takes no language file either.
    ctx.lang.protectedFolder = paths.portable ? std::string() : ctx.programFolder;
    ctx.lang.LangFile[0] = ctx.settings.languageFile[0];
    ctx.lang.LangFile[1] = ctx.settings.languageFile[1];
    // A language that cannot be read keeps its messages empty; the line on
    // standard error says which file, so the empty message boxes have a cause.
    for (int language = 0; language < 2; ++language) {
        if (!ctx.lang.loadLanguage(language))
            ctx.startupWarnings.push_back("cannot read the language file " +
                                          ctx.lang.LangFile[static_cast<size_t>(language)]);
    }
    if (ctx.profile == model::ProfilePelta) {
        ctx.palette.setupOption = true;
        ctx.io.useLcd = false;
    } else if (ctx.profile == model::ProfileKS5X) {
        ctx.palette.setupOption = ctx.settings.setupPolicy != 1;
        ctx.io.useLcd = false;
    } else {
        ctx.palette.setupOption = ctx.settings.setupPolicy != 1;
        ctx.io.useLcd = true;
    }
    ctx.palette.showLcd = ctx.io.useLcd;
    ctx.palette.showServo = false;
    for (const std::string& line : ctx.startupWarnings)
        std::fprintf(stderr, "flowtile: %s\n", line.c_str());
}

void saveSettings(AppContext& ctx) {
    ctx.mainStatus0 = saveSettings(ctx.settings, ctx.io, ctx.settingsPath) ? portStatusText(ctx)
                                                                           : std::string("Ini:NG");
}

void refreshPalette(AppContext& ctx) {
    model::IoConfig& io = ctx.io;
    PaletteState& p = ctx.palette;
    if (ctx.codeStyle()) {
        p.setupOption = true;
        p.showCLib = true;
        return;
    }
    p.showCLib = false;
    if (!p.setupOption) {
        io.subBoardMode = false;
        io.subBoardId = 0;
        io.usePixy = io.useDir = io.useHmc = io.useBno = io.use6chMcb = false;
        io.hasOutput = io.hasServo = io.advanced = false;
        io.useNb102 = io.useNb103 = io.useNb109 = false;
        io.useLcd = io.boardArm || ctx.profile >= 2;
    }
    p.showLcd = io.useLcd;
    p.showMcb = io.use6chMcb;
    p.showOut = io.hasOutput;
    p.showServo = io.hasServo;
    p.showCode = io.advanced;
}

void applyDefaultSetup(AppContext& ctx, int flag) {
    if (flag != 0) ctx.io.applyDefaultValues(ctx.profile);
    refreshPalette(ctx);
    ctx.io.encodeSetup();
}

void applySetupPolicy(AppContext& ctx) {
    const int policy = ctx.settings.setupPolicy;
    bool reset = policy == 1;
    if (policy == 2) reset = ctx.ui->messageDialog(1) == Answer::Ok;
    if (reset) {
        ctx.io.setBoard(true);
        applyDefaultSetup(ctx, 1);
    }
    refreshPalette(ctx);
}

}  // namespace flowtile::context
