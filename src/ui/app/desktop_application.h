// The desktop application, in the QApplication its caller has made, up to the
// end of the event loop: the application's names and icon, the context started beside
// `executablePath` (data, kit and settings are found from there), and the
// main window with the program file named by the first argument, if any.
// flowtile's main() runs it; the start-up benchmark runs the same start-up
// with its probe installed before the window shows.
#pragma once

#include <functional>
#include <string>

namespace flowtile::ui {

class MainWindow;

int runDesktopApplication(const std::string& executablePath,
                          const std::function<void(MainWindow&)>& beforeShow = {});

}  // namespace flowtile::ui
