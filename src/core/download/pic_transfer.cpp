/*
 * Sends a HEX file to the PIC boards' loader, one record a line, waiting for the loader's reply
 * after each. run sets the link's timeouts from the session and checks that the image opens.
 * sendHexFile then reads and checks the whole file and sends records until the end record, a
 * cancel or a failure, reporting progress and the highest record address to the session's panels.
 * Failures are noted on the session and returned by run. Otherwise run returns whether the
 * transfer was cancelled before the loader took the end record. fileSendable applies the same file
 * check without sending anything.
 */
#include "core/download/pic_transfer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/download/hex_file.h"

namespace flowtile::download {

// Keeps references to the session and its link, so both must outlive the transfer.
PicTransfer::PicTransfer(DownloadSession& session) : s_(session), link_(session.link()) {}

support::Expected<TransferResult> PicTransfer::run() {
    s_.prepareTransfer();
    link_.settings().sendTimeout = s_.sendTimeoutValue();
    link_.settings().ackTimeout = s_.ackTimeoutValue();
    const std::string path = s_.imagePath();
    // This stream only tests that the file opens. A missing image is noted without any record
    // being sent.
    if (std::ifstream(path, std::ios::binary)) {
        sendHexFile(path);
    } else {
        s_.noteFailure(DownloadCause::ImageMissing, path);
    }
    // A failure noted anywhere during the transfer, including one from a loader line, wins over a
    // cancel.
    if (s_.failure) return *s_.failure;
    // A cancel that came after the loader took the end record changed nothing.
    return TransferResult{s_.cancelRequest && !stored_};
}

// Reads the whole file into memory. It is true only when the stream had no read error and
// readHexRecords succeeds with at least one record, so an empty file gives false.
bool PicTransfer::fileSendable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    if (in.bad()) return false;
    const auto records = readHexRecords(data, path);
    return records.ok() && !records->empty();
}

void PicTransfer::sendHexFile(const std::string& path) {
    serial::ReplyState& reply = link_.reply();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data;
    if (in.is_open())
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that does not open is ImageMissing; a read error after opening is ImageUnreadable.
    // Either way the status panel shows kCantOpenStatus followed by the path, and the transfer is
    // cancelled.
    if (!in.is_open() || in.bad()) {
        s_.status1 = std::string(kCantOpenStatus) + path;
        s_.cancelRequest = true;
        s_.noteFailure(in.is_open() ? DownloadCause::ImageUnreadable : DownloadCause::ImageMissing,
                       path);
        s_.refresh();
        return;
    }
    // The whole file is checked first: a damaged file is named with its line
    // before any record reaches the loader.
    auto records = readHexRecords(data, path);
    if (!records) {
        const support::Failure& f = records.failure();
        s_.appendLog("HEX file error: " + path + f.lineSuffix() + ": " + f.reason);
        s_.status1 = "HEX error" + f.lineSuffix();
        s_.noteFailure(DownloadCause::HexDamaged, path + f.detail());
        s_.refresh();
        return;
    }
    // An empty file passes the record check with no records, so it is caught here.
    if (records->empty()) {
        // Nothing would reach the board: that is no completed download.
        s_.noteFailure(DownloadCause::ImageEmpty, path);
        return;
    }

    // The total is the file size plus one. The progress of each record is its end offset in the
    // file, at most the size, so the bar stays one step short of full until it is hidden. Example:
    // a 100-byte file gives a total of 101.
    Progress progress{0, static_cast<long>(data.size()) + 1, TransferPhase::Image, true};
    s_.progress(progress);
    unsigned highest = 0;
    for (const HexRecord& record : *records) {
        if (s_.hexDisplay) s_.appendLog(record.text);
        // The send timeout is waited before every record, including the first, and a cancel that
        // arrives during the wait stops the loop before the next send.
        link_.waitMs(link_.settings().sendTimeout);
        if (s_.cancelRequest) break;
        reply.replySeen = false;
        // Set before the send, so a loader complaint about this record is reported with its line.
        s_.recordLine = record.line;
        if (!link_.sendLine(record.text)) {
            s_.noteFailure(DownloadCause::LineLost, s_.context().settings.portName);
        } else if (link_.waitReply(link_.settings().ackTimeout)) {
            // The loader stores the program when it has taken the end record.
            if (isEndRecord(record.text) && !s_.failed()) stored_ = true;
        } else if (!s_.cancelRequest) {
            s_.appendLog(kAckTimeoutLog);
            s_.noteFailure(DownloadCause::NoAnswer);
        }
        progress.done = static_cast<long>(record.endOffset);
        s_.progress(progress);
        link_.dispatchEvents();
        // Any noted failure ends the loop unless the window is expanded; in that case the sending
        // goes on.
        if (s_.failed() && !s_.expanded) s_.cancelRequest = true;
        if (s_.cancelRequest) break;
        // readHexRecords rejects records after the end record, so this is always the file's last
        // record; its address is not counted.
        if (isEndRecord(record.text)) break;
        // Example: a record at 20F0 above every earlier one puts " 0x20F0" into panel 0, which
        // downloadFinishedDetail later turns into the finished text.
        if (const auto address = recordAddress(record.text); address && *address > highest) {
            highest = *address;
            char text[24];
            std::snprintf(text, sizeof text, " 0x%04X", highest);
            s_.status0 = text;
        }
    }
    // Only reached once the bar was shown; the early returns above never showed it.
    progress.shown = false;
    s_.progress(progress);
}

}  // namespace flowtile::download
