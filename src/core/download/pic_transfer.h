// The PIC boards' hex-loader download: the HEX file sent one record a line
// with a "." awaited after each.
#pragma once

#include <string>

#include "core/download/download_session.h"

namespace flowtile::download {

class PicTransfer {
public:
    explicit PicTransfer(DownloadSession& session);
    // The whole transfer, in window state Transfer. The session shows the result.
    [[nodiscard]] support::Expected<TransferResult> run();
    // Whether the HEX file at `path` can be sent: readable, records whole,
    // and not empty. Checked before the board is asked for its loader.
    static bool fileSendable(const std::string& path);

private:
    // The record loop.
    void sendHexFile(const std::string& path);

    DownloadSession& s_;
    serial::Link& link_;
    bool stored_ = false;  // the loader acknowledged the end record
};

}  // namespace flowtile::download
