/*
 * Finds the port a board answers on. searchCandidates builds the order to try: the typed name
 * first, then each listed device by the name the settings keep. searchPorts then sets each
 * candidate as the settings' port name, opens it without showing errors, sends "Ver", waits and
 * closes. It stops at the first port that answers, then restores the saved settings with only the
 * port name replaced.
 */
#include "core/serial/port_search.h"

#include <algorithm>

#include "core/serial/com_settings.h"

namespace flowtile::serial {

std::vector<std::string> searchCandidates(const std::string& typedPort,
                                          const std::vector<SerialDevice>& devices,
                                          const DeviceRoots& roots) {
    std::vector<std::string> ports;
    if (!typedPort.empty()) ports.push_back(typedPort);
    // The typed name may be a device, a stable name or a link, so it is matched to a listed device
    // to keep that device from being tried a second time under its other name.
    const SerialDevice* typed =
        typedPort.empty() ? nullptr : findSerialDevice(devices, typedPort, roots);
    for (const SerialDevice& d : devices) {
        // The typed port counts toward the cap, so at most kSearchMaxPorts names come back in all.
        if (ports.size() >= kSearchMaxPorts) break;
        if (&d != typed && d.portName() != typedPort) ports.push_back(d.portName());
    }
    return ports;
}

std::vector<std::string> searchCandidates(const std::string& typedPort) {
    return searchCandidates(typedPort, listSerialDevices(typedPort));
}

SearchResult searchPorts(Link& link, const std::vector<std::string>& candidates, SearchView* view) {
    // At least 1, so an empty candidate list still gives the view a valid range that ends full.
    const int maximum = static_cast<int>(std::max<std::size_t>(candidates.size(), 1));
    if (view) view->setProgress(0, maximum);
    context::AppSettings& settings = link.settings();
    ComRecord saved = snapshot(settings);
    link.showOpenErrors = false;
    bool found = false;
    std::vector<std::string> busy;
    for (std::size_t i = 0; i < candidates.size() && i < kSearchMaxPorts; ++i) {
        if (view) view->setProgress(static_cast<int>(i), maximum);
        settings.portName = candidates[i];
        if (view) view->showPort(settings.portName);
        if (link.comOpen(true)) {
            if (view) view->addOpenedPort(settings.portName);
            // Cleared before the send, so only an answer to this port's "Ver" counts.
            link.reply().replySeen = false;
            link.sendLine("Ver");
            link.waitReply(kSearchReplyMs);
            link.comClose();
            if (link.reply().replySeen) {
                // Written into the snapshot, because restore() below puts back the snapshot and
                // would otherwise undo the find.
                saved.portName = settings.portName;
                found = true;
                break;
            }
        } else if (const auto& failure = link.lastOpenFailure()) {
            // Only ports held by another program go into the result; other reasons reach the view
            // alone.
            if (failure->reason.starts_with("in use"))
                busy.push_back(settings.portName + ": " + failure->reason);
            if (view) view->portSkipped(settings.portName, failure->reason);
        }
        // Runs after every port that was tried, whether or not it opened, but is skipped once a
        // board is found.
        link.waitReply(kSearchPauseMs);
    }
    if (view) view->setProgress(maximum, maximum);
    restore(settings, saved);
    link.showOpenErrors = true;
    link.reply().replySeen = false;
    if (view) view->showPort(settings.portName);
    return SearchResult{found, settings.portName, std::move(busy)};
}

}  // namespace flowtile::serial
