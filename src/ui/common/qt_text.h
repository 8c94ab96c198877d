// Conversions at the edge between the core's 8-bit text and Qt strings.
// Program text (comments, captions, messages) is in the file code page
// (CP932); file-system paths are the local 8-bit encoding.
#pragma once

#include <QColor>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>

#include "core/support/codepage.h"
#include "core/support/file_filter.h"

namespace flowtile::ui {

inline QString fromCp(const std::string& bytes) {
    return QString::fromStdString(support::cp932ToUtf8(bytes));
}
inline std::string toCp(const QString& text) { return support::utf8ToCp932(text.toStdString()); }

inline QString fromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
inline std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A file dialog filter of the core ("Name (*.x)|*.x|...") as Qt's name filters.
inline QStringList qtFilters(const std::string& filter) {
    QStringList filters;
    for (const std::string& entry : support::fileDialogFilters(filter))
        filters << QString::fromStdString(entry);
    return filters;
}

// A colour of the settings file (0x00BBGGRR) as a Qt colour.
inline QColor fromBgr(unsigned bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}
inline unsigned toBgr(const QColor& c) {
    return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
           (static_cast<unsigned>(c.blue()) << 16);
}

}  // namespace flowtile::ui
