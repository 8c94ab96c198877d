#include "core/download/pic_transfer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/download/hex_file.h"

namespace flowtile::download {

namespace {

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
constexpr int kSpecificLoaders = 5;

bool contains(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

}  // namespace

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

void handleLoaderLine(DownloadSession& w, std::string_view line) {
    if (w.state == DownloadState::Idle) {
        const LoaderMatch match = matchLoader(line, w.context().profile, w.context().io.mcu2620);
        if (match.specific) w.status1 = std::string(line);
        if (match.named && !match.accepted) w.state = DownloadState::Refused;
        if (w.state == DownloadState::Refused) {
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
    } else if (w.state == DownloadState::Transfer) {
        const std::string record = "HEX line " + std::to_string(w.recordLine);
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

PicTransfer::PicTransfer(DownloadSession& session) : s_(session), link_(session.link()) {}

support::Expected<TransferResult> PicTransfer::run() {
    s_.prepareTransfer();
    link_.settings().sendTimeout = s_.sendTimeoutValue();
    link_.settings().ackTimeout = s_.ackTimeoutValue();
    const std::string path = s_.imagePath();
    if (std::ifstream(path, std::ios::binary)) {
        sendHexFile(path);
    } else {
        s_.noteFailure(DownloadCause::ImageMissing, path);
    }
    if (s_.failure) return *s_.failure;
    return TransferResult{s_.cancelRequest};
}

void PicTransfer::sendHexFile(const std::string& path) {
    serial::ReplyState& reply = link_.reply();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data;
    if (in.is_open())
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    if (records->empty()) {
        // Nothing would reach the board: that is no completed download.
        s_.noteFailure(DownloadCause::ImageEmpty, path);
        return;
    }

    Progress progress{0, static_cast<long>(data.size()) + 1, TransferPhase::Image, true};
    s_.progress(progress);
    unsigned highest = 0;
    for (const HexRecord& record : *records) {
        if (s_.hexDisplay) s_.appendLog(record.text);
        link_.waitMs(link_.settings().sendTimeout);
        reply.replySeen = false;
        s_.recordLine = record.line;
        if (!link_.sendLine(record.text)) {
            s_.noteFailure(DownloadCause::LineLost, s_.context().settings.portName);
        } else if (!link_.waitReply(link_.settings().ackTimeout)) {
            s_.appendLog(kAckTimeoutLog);
            s_.noteFailure(DownloadCause::NoAnswer);
        }
        progress.done = static_cast<long>(record.endOffset);
        s_.progress(progress);
        link_.dispatchEvents();
        if (s_.failed() && !s_.expanded) s_.cancelRequest = true;
        if (s_.cancelRequest) break;
        if (isEndRecord(record.text)) break;
        if (const auto address = recordAddress(record.text); address && *address > highest) {
            highest = *address;
            char text[24];
            std::snprintf(text, sizeof text, " 0x%04X", highest);
            s_.status0 = text;
        }
    }
    progress.shown = false;
    s_.progress(progress);
}

}  // namespace flowtile::download
