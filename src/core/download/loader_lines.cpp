/*
 * Recognises boot loader lines from the board while the download window is open. matchLoader scans
 * a table of loader names in order. It reports whether a name was found, whether it is one of the
 * product-specific names, and whether the current profile and chip accept it. handleLoaderLine
 * uses this in state Idle to refuse a wrong loader, or to show the ready state when the board's
 * prompt appears. In state Transfer it turns the loader's complaints into the session's noted
 * failure.
 */
#include "core/download/loader_lines.h"

namespace flowtile::download {

namespace {

// One loader banner name with its profile rule and its chip rule.
struct LoaderName {
    const char* name;
    int minProfile;  // lowest profile that takes it, -1: only `onlyProfile`
    // Only used when minProfile is -1: then the profile must equal this value exactly.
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
// The first five table entries count as product loaders. This number must stay in step with the
// table's order.
constexpr int kSpecificLoaders = 5;

// A plain substring test: the name may appear anywhere in the line.
bool contains(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

}  // namespace

// The first name contained in the line decides, so the product names stay ahead of the bare
// "Loader2620", which they contain. Example: "NB Loader2620" with a profile at or above
// ProfileNimbus and mcu2620 false gives named and specific, but the chip rule (1 against 0)
// rejects it. A line with no name leaves all three false.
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
        // A product banner goes to panel 1 even when it is about to be refused.
        if (match.specific) w.status1 = std::string(line);
        // Once Refused, later lines match neither branch below and are ignored.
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
        // recordLine is set by the transfer loop before each send, so a complaint names the HEX
        // line being sent.
        const std::string record = "HEX line " + std::to_string(w.recordLine);
        // Any line containing "Loader" during a transfer is taken as the banner of a restarted
        // loader, and the transfer is asked to stop. The two complaints below only note the
        // failure; the record loop cancels on a noted failure unless the window is expanded.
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

}  // namespace flowtile::download
