#include "ui/app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace flowtile::ui {

namespace {

QTranslator*& installed() {
    static QTranslator* t = nullptr;
    return t;
}

}  // namespace

bool applyQtTranslations(int language, const QString& folder) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    QTranslator*& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    if (language != 0) return true;
    const QString dir =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* t = new QTranslator(app);
    // "qt_ja" bundles the base, the dialogs and the widgets; "qtbase_ja" is
    // enough for the standard buttons and dialogs.
    if (!t->load(QStringLiteral("qt_ja"), dir) && !t->load(QStringLiteral("qtbase_ja"), dir)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    current = t;
    return true;
}

}  // namespace flowtile::ui
