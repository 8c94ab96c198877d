// The boot loaders' lines while the download window is open: the loader
// names each product accepts (a PIC loader for another product is refused),
// the ready question of either board, and the loader's complaints during a
// transfer, each noted as the transfer's cause.
#pragma once

#include <string_view>

#include "core/download/download_session.h"

namespace flowtile::download {

// The loader named in a banner line and whether the product takes it.
struct LoaderMatch {
    bool named = false;     // one of the table's names is in the line
    bool specific = false;  // one of the five product loaders (the banner goes to panel 1)
    bool accepted = false;
};
LoaderMatch matchLoader(std::string_view line, int profile, bool mcu2620);

// A line from the board while the window is open (before and during a transfer).
void handleLoaderLine(DownloadSession& session, std::string_view line);

}  // namespace flowtile::download
