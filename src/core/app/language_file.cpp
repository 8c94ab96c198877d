// Placeholder until the language file reader/writer lands.
#include "app/messages.h"

namespace flowtile::app {

bool LangTable::loadLanguage(int index) {
    for (auto& m : LangMsg[static_cast<size_t>(index)]) m.clear();
    return false;
}
bool LangTable::saveLanguage(int) const { return false; }
const std::string& languageTitle(int index) {
    static const std::string titles[2] = {"\x93\xfa\x96\x7b\x8c\xea", "English"};
    return titles[index == 1 ? 1 : 0];
}

}  // namespace flowtile::app
