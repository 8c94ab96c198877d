// Qt's own texts (the standard buttons Yes / No / Cancel / OK, the file and
// colour dialogs) in the user-interface language, next to Flowtile's own
// message table.
#pragma once

#include <QString>

namespace flowtile::ui {

// Installs Qt's translation for `language` (0 Japanese, 1 English) on the
// application, replacing the one installed before; English needs none.
// Returns false when the Japanese files are missing (Qt's English texts then
// stay). The files come from Qt's translations folder (Debian package
// qt6-translations-l10n), or from `folder` when it is given.
bool applyQtTranslations(int language, const QString& folder = QString());

}  // namespace flowtile::ui
