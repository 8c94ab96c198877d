/*
 * Decides from a loader's banner whether the board's loader suits the product, then sends a HEX
 * file one record at a time. matchLoader looks the banner up in a name table, and handleLoaderLine
 * uses the result while the window is idle to refuse the loader or show it ready. During the
 * transfer, handleLoaderLine turns the loader's complaints into noted failures. PicDownload::start
 * checks that the image exists and runs sendHexFile between the window's prepareTransfer and
 * finishTransfer. sendHexFile waits for the link's ReplySeen after each line and relies on the
 * dispatched events to set ReplyState and cancelRequest.
 */
#include "core/serial/pic_download.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/serial/hex_file.h"

namespace flowtile::serial {

namespace {

// One table entry. A name is accepted when the profile is at least minProfile, or equals
// onlyProfile when minProfile is -1, and the chip matches.
struct LoaderName {
    const char* name;
    int minProfile;  // lowest profile that takes it, -1: only `onlyProfile`
    int onlyProfile;
    int chip;  // -1 either, 0 PIC18F2520, 1 PIC18F2620
};

// Tried in order: the first name found in the line decides.
constexpr LoaderName kLoaders[] = {
    {"Pelta Loader2620", -1, model::ProfilePelta, -1},
    {"KS5X Loader2620", -1, model::ProfileKS5X, -1},
    {"NB Loader2520", model::ProfileNimbus, -1, 0},
    {"NB-101 Loader2520", model::ProfileNimbus, -1, 0},
    {"NB Loader2620", model::ProfileNimbus, -1, 1},
    {"Loader2420", 99, -1, -1},
    {"Loader2520", 99, -1, -1},
    {"Loader2620", 99, -1, -1},
};
// The first five entries of kLoaders are the product-specific names; the rest are the generic chip
// names.
constexpr int kSpecificLoaders = 5;

bool contains(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

}  // namespace

// Takes the first table name found in the line, so order matters. With profile ProfileNimbus and a
// "NB Loader2520" banner, the result is accepted only when mcu2620 is false, because chip 0 must
// equal 0. A line naming no loader leaves all three flags false.
LoaderMatch matchLoader(std::string_view line, int profile, bool mcu2620) {
    LoaderMatch match;
    for (int i = 0; i < static_cast<int>(std::size(kLoaders)); ++i) {
        const LoaderName& l = kLoaders[i];
        if (!contains(line, l.name)) continue;
        match.named = true;
        match.specific = i < kSpecificLoaders;
        const bool profileOk =
            l.minProfile >= 0 ? profile >= l.minProfile : profile == l.onlyProfile;
        const bool chipOk = l.chip < 0 || l.chip == (mcu2620 ? 1 : 0);
        match.accepted = profileOk && chipOk;
        return match;
    }
    return match;
}

void handleLoaderLine(DownloadWindow& w, std::string_view line) {
    ReplyState& reply = w.link().reply();
    // Banner lines only count before the transfer. A known name that the product does not take
    // switches the window to refused, fails the reply and requests a cancel.
    if (w.tag == kDownloadIdle) {
        const LoaderMatch match = matchLoader(line, w.context().profile, w.context().io.mcu2620);
        if (match.specific) w.status1 = std::string(line);
        if (match.named && !match.accepted) w.tag = kDownloadRefused;
        if (w.tag == kDownloadRefused) {
            reply.downloadFailed = true;
            w.cancelRequest = true;
            w.refuseLoader(std::string(line));
            return;
        }
        // The ARM board's loader asks its question where the PIC loader asks for the file.
        if (contains(line, w.armBoard() ? "Update?(y/n)" : "Please send [.hex] file.")) {
            w.showReady();
        } else {
            w.refresh();
        }
    } else if (w.tag == kDownloadTransfer) {
        // The record being sent when the loader complained, for the failure's detail.
        const std::string record = "HEX line " + std::to_string(w.recordLine);
        // Tested first, so a line that also holds "Checksum error" counts as a restart. Only a
        // restart cancels here; the other two causes are only noted.
        if (contains(line, "Loader")) {
            w.noteFailure(DownloadCause::LoaderRestarted);
            w.cancelRequest = true;
        } else if (contains(line, "Checksum error")) {
            w.noteFailure(DownloadCause::RecordChecksum, record);
        } else if (contains(line, "out of range")) {
            w.noteFailure(DownloadCause::RecordOutOfRange, record);
        }
    }
}

PicDownload::PicDownload(DownloadWindow& window) : w_(window), link_(window.link()) {}

void PicDownload::start() {
    w_.prepareTransfer();
    ReplyState& reply = link_.reply();
    reply.downloadFailed = false;
    // sendHexFile reads both timeouts back from the link's settings, so the window's values are
    // copied there first.
    link_.settings().sendTimeout = w_.sendTimeoutValue();
    link_.settings().ackTimeout = w_.ackTimeoutValue();
    const std::string path = w_.imagePath();
    std::ifstream probe(path, std::ios::binary);
    if (probe) {
        probe.close();
        sendHexFile(path);
    } else {
        w_.noteFailure(DownloadCause::ImageMissing, path);
    }
    // Runs whether or not the image was found.
    w_.finishTransfer();
}

void PicDownload::sendHexFile(const std::string& path) {
    ReplyState& reply = link_.reply();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data;
    if (in.is_open())
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        w_.status1 = std::string(kCantOpenStatus) + path;
        w_.cancelRequest = true;
        w_.noteFailure(in.is_open() ? DownloadCause::ImageUnreadable : DownloadCause::ImageMissing,
                       path);
        w_.refresh();
        return;
    }
    // The whole file is checked first: a damaged file is named with its line
    // before any record reaches the loader.
    auto records = readHexRecords(data, path);
    // A damaged file is named in the log, the status and the failure, and nothing is sent.
    if (!records) {
        const support::Failure& f = records.failure();
        w_.appendLog("HEX file error: " + path + f.lineSuffix() + ": " + f.reason);
        w_.status1 = "HEX error" + f.lineSuffix();
        w_.noteFailure(DownloadCause::HexDamaged, path + f.detail());
        w_.refresh();
        return;
    }
    if (records->empty()) {
        // Nothing would reach the board: that is no completed download.
        w_.noteFailure(DownloadCause::ImageEmpty, path);
        return;
    }

    w_.progressVisible = true;
    w_.progressPosition = 0;
    w_.progressMax = static_cast<long>(data.size()) + 1;
    unsigned highest = 0;
    w_.refresh();
    for (const HexRecord& record : *records) {
        if (w_.hexDisplay) w_.appendLog(record.text);
        // Paces the sends by sendTimeout before every record; 0 sends at once.
        link_.waitMs(link_.settings().sendTimeout);
        // Cleared before the send so that waitReply waits for this record's answer, not an earlier
        // one.
        reply.replySeen = false;
        w_.recordLine = record.line;
        // A failed send or a missing answer is only noted here. The loop goes on to the event
        // dispatch, where a failed reply or a cancel request stops it.
        if (!link_.sendLine(record.text)) {
            w_.noteFailure(DownloadCause::LineLost, w_.context().settings.portName);
        } else if (!link_.waitReply(link_.settings().ackTimeout)) {
            w_.appendLog(kAckTimeoutLog);
            w_.noteFailure(DownloadCause::NoAnswer);
        }
        w_.progressPosition = static_cast<long>(record.endOffset);
        w_.refresh();
        // Runs pending events, which can feed loader lines through handleLoaderLine and set
        // downloadFailed or cancelRequest before the checks below.
        link_.dispatchEvents();
        if (reply.downloadFailed && !w_.expanded) w_.cancelRequest = true;
        if (w_.cancelRequest) break;
        // The end record is sent and answered before the loop stops.
        if (isEndRecord(record.text)) break;
        // Panel 0 shows the highest record address so far and never goes down; address 0x1A0 shows
        // as " 0x01A0".
        if (const auto address = recordAddress(record.text); address && *address > highest) {
            highest = *address;
            char text[24];
            std::snprintf(text, sizeof text, " 0x%04X", highest);
            w_.status0 = text;
        }
    }
    w_.progressVisible = false;
    w_.refresh();
}

}  // namespace flowtile::serial
