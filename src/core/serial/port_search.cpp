#include "core/serial/port_search.h"

#include <algorithm>

#include "core/serial/com_settings.h"
#include "core/serial/posix_port.h"

namespace flowtile::serial {

std::vector<std::string> searchCandidates(const std::string& typedPort) {
    std::vector<std::string> ports = listSerialPorts(kSearchMaxPorts);
    if (!typedPort.empty()) {
        const std::string typed = devicePath(typedPort);
        const auto known = std::find(ports.begin(), ports.end(), typed);
        if (known != ports.end()) ports.erase(known);
        ports.insert(ports.begin(), typedPort);
        if (ports.size() > kSearchMaxPorts) ports.resize(kSearchMaxPorts);
    }
    return ports;
}

SearchResult searchPorts(Link& link, const std::vector<std::string>& candidates, SearchView* view) {
    const int maximum = static_cast<int>(std::max<std::size_t>(candidates.size(), 1));
    if (view) view->setProgress(0, maximum);
    context::AppSettings& settings = link.settings();
    ComRecord saved = snapshot(settings);
    link.showOpenErrors = false;
    bool found = false;
    std::vector<std::string> busy;
    int position = 0;
    for (std::size_t i = 0; i < candidates.size() && i < kSearchMaxPorts; ++i) {
        position = static_cast<int>(i);
        if (view) view->setProgress(position, maximum);
        settings.portName = candidates[i];
        if (view) view->showPort(settings.portName);
        if (link.comOpen(true)) {
            if (view) view->addOpenedPort(settings.portName);
            saved.portName = settings.portName;
            link.reply().replySeen = false;
            link.sendLine("Ver");
            link.waitReply(kSearchReplyMs);
            link.comClose();
            if (link.reply().replySeen) {
                found = true;
                break;
            }
        } else if (const auto& failure = link.lastOpenFailure()) {
            if (failure->reason.starts_with("in use"))
                busy.push_back(settings.portName + ": " + failure->reason);
            if (view) view->portSkipped(settings.portName, failure->reason);
        }
        link.waitReply(kSearchPauseMs);
    }
    if (view) view->setProgress(position, maximum);
    restore(settings, saved);
    link.showOpenErrors = true;
    link.reply().replySeen = false;
    if (view) view->showPort(settings.portName);
    return SearchResult{found, settings.portName, std::move(busy)};
}

}  // namespace flowtile::serial
