// The port search: each candidate port is opened in turn, sent "Ver", and the
// first one on which a board answers with its word is taken. Runs on the
// link's sequential waits, so the window stays alive while it searches.
//
// SearchView is implemented by the communication settings window (TfrmCom:
// its progress bar and port box) and by flowtilec ports --search (printing).
#pragma once

#include <string>
#include <vector>

#include "core/serial/link.h"
#include "core/serial/port_list.h"

namespace flowtile::serial {

class SearchView {
public:
    virtual ~SearchView() = default;
    virtual void setProgress(int position, int maximum) = 0;
    // The port being tried (the port box shows it).
    virtual void showPort(const std::string& portName) = 0;
    // A port that could be opened (the port box's list gains it).
    virtual void addOpenedPort(const std::string& portName) = 0;
    // A port that could not be opened, and the system's reason (another
    // program holds it, it is missing, no permission).
    virtual void portSkipped(const std::string& /*portName*/, const std::string& /*reason*/) {}
};

inline constexpr int kSearchReplyMs = 1000;  // wait for the board's answer
inline constexpr int kSearchPauseMs = 100;   // pause after each port
inline constexpr std::size_t kSearchMaxPorts = 100;

struct SearchResult {
    bool found = false;
    std::string portName;  // the board's port; else the settings' port as it was
    // Ports passed over because another program holds them: "PORT: in use by NAME (pid N)".
    std::vector<std::string> busy;
};

// The candidates: the typed port name first, then the listed devices by the
// names the settings keep (SerialDevice::portName), the typed one's device
// not again; at most 100.
std::vector<std::string> searchCandidates(const std::string& typedPort,
                                          const std::vector<SerialDevice>& devices,
                                          const DeviceRoots& roots = {});
// The same over this computer's devices (listSerialDevices).
std::vector<std::string> searchCandidates(const std::string& typedPort);

// Runs the search over the candidates. The settings come back as they were,
// except the port name when a board answered: a search that finds nothing
// changes nothing. The progress ends at its maximum once every candidate is
// tried or the board is found. Open failures are not shown during the
// search; ComSetupActive must be set by the caller (it lets the receive side
// recognise the answer).
SearchResult searchPorts(Link& link, const std::vector<std::string>& candidates, SearchView* view);

}  // namespace flowtile::serial
