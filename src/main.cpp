// flowtile: the desktop application.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "core/model/version.h"
#include "ui/app/desktop_application.h"

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("flowtile %s\n", FLOWTILE_VERSION);
            return 0;
        }
    }
    QApplication qapp(argc, argv);
    return flowtile::ui::runDesktopApplication(
        QCoreApplication::applicationFilePath().toStdString());
}
