// The filters of a file dialog, written in the core as one text of name and
// pattern pairs: "Flowtile (*.Fwt)|*.Fwt|All Files (*.*)|*.*".
#pragma once

#include <string>
#include <vector>

namespace flowtile::support {

// One entry "<name> (<pattern>)" per pair, in order, as a dialog lists them:
// the name is taken up to its own "(", blanks trimmed; the pattern "*.*"
// stands for every file and becomes "*". An unpaired last part is left out.
std::vector<std::string> fileDialogFilters(const std::string& filter);

}  // namespace flowtile::support
