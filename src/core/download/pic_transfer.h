// The PIC boards' hex-loader download: the loader names each product
// accepts, the update question, and the HEX file sent one record a line with
// a "." awaited after each.
#pragma once

#include <string>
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

class PicTransfer {
public:
    explicit PicTransfer(DownloadSession& session);
    // The whole transfer, in window state Transfer. The session shows the result.
    [[nodiscard]] support::Expected<TransferResult> run();

private:
    // The record loop.
    void sendHexFile(const std::string& path);

    DownloadSession& s_;
    serial::Link& link_;
};

// The loader's lines before and during the transfer.
void handleLoaderLine(DownloadSession& session, std::string_view line);

}  // namespace flowtile::download
