/*
 * Looks up one message; a language or number out of range yields a static empty string, so the
 * reference stays valid.
 */
#include "core/context/messages.h"

namespace flowtile::context {

const std::string& LangTable::msg(int language, int number) const {
    static const std::string empty;
    if (language < 0 || language > 1 || number < 0 || number >= kMessageCount) return empty;
    return LangMsg[static_cast<size_t>(language)][static_cast<size_t>(number)];
}

}  // namespace flowtile::context
