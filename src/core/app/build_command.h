// The Build command of the main window around the build window: the save
// before the build, the modal window, the hand-over to the download and the
// reset of the result flag; and where a line of the error list leads.
#pragma once

#include <functional>

#include "core/codegen/build_runner.h"

namespace flowtile::editor {
class Editor;
}

namespace flowtile::app {

class FileCommands;

// What the Build command asks of the build window.
class BuildWindowPort {
public:
    virtual ~BuildWindowPort() = default;
    // Shows the window modally; 1 (OK) or 2 (Cancel).
    virtual int runModal() = 0;
    virtual bool downloadTicked() const = 0;  // ckDownLoad
    virtual int resultFlag() const = 0;       // Tag: 1 after a successful compile
    virtual void resetResultFlag() = 0;
};

// The download that follows a build; it gets the build window's result
// flag (1: the image just built, beside the program file).
using DownloadHandOver = std::function<void(int resultFlag)>;

// mmBuildClick: nothing when the current program has no rows or the save
// before the build stops; otherwise the window runs, OK with the download
// box ticked hands over to `download`, and the result flag is reset.
// Returns whether the window was shown.
bool runBuildCommand(FileCommands& files, BuildWindowPort& window,
                     const DownloadHandOver& download);

// Brings up what a line of the error list names: the program window of the
// row (a sub-program the build closed again is opened and read from the
// file Main calls it by), scrolled to the row, with the row as the window's
// position; for a C text line, the Main window. False when there is nothing
// to show.
bool showErrorPlace(editor::Editor& editor, const codegen::ErrorPlace& place);

}  // namespace flowtile::app
