// The PIC boards' hex-loader download: the loader names each product
// accepts, the update question, and the HEX file sent one record a line with
// a "." awaited after each.
#pragma once

#include <string>
#include <string_view>

#include "core/serial/download_window.h"

namespace flowtile::serial {

// The loader named in a banner line and whether the product takes it.
struct LoaderMatch {
    bool named = false;     // one of the table's names is in the line
    bool specific = false;  // one of the five product loaders (the banner goes to panel 1)
    bool accepted = false;
};
LoaderMatch matchLoader(std::string_view line, int profile, bool mcu2620);

class PicDownload {
public:
    explicit PicDownload(DownloadWindow& window);
    // StartPicDownload: the whole transfer, in window state 2.
    void start();
    // SendHexFile: the record loop.
    void sendHexFile(const std::string& path);

private:
    DownloadWindow& w_;
    Link& link_;
};

// OnLoaderLine: the loader's lines before and during the transfer.
void handleLoaderLine(DownloadWindow& window, std::string_view line);

}  // namespace flowtile::serial
