// Placeholder until the settings file reader/writer lands: defaults only.
#include "app/settings.h"

namespace flowtile::app {

// Builds the paths from the program folder and the profile's defaults; the last parameter is not
// read. BatFile_ depends on io.boardArm, so io must already hold the board kind. The MCU choice
// goes into both the settings and io so that they start equal.
void loadSettings(AppSettings& s, model::IoConfig& io, ProductProfile profile,
                  const std::string& programFolder, const std::string&) {
    s.DatPath_ = programFolder + "User/";
    s.BatFile_ = programFolder + (io.boardArm ? kArmBatchPath : kPicBatchPath);
    s.GraphDatPath = s.DatPath_ + "Graph/";
    s.LANG_0__ = programFolder + "Japanese.Txt";
    s.LANG_1__ = programFolder + "English.Txt";
    const ProfileDefaults d = profileDefaults(profile);
    s.MCU2620_ = d.mcu2620;
    io.mcu2620 = d.mcu2620;
    s.PRODUCT = d.product;
    s.WPAPER = d.wallpaper;
    s.wsColor = d.colour;
}

bool saveSettings(const AppSettings&, const model::IoConfig&, const std::string&) { return false; }

}  // namespace flowtile::app
