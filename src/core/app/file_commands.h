// The commands of the main window that act on whole programs: New, Open,
// Save, the save before a build, the close query, the two editing styles,
// the build save mode and the language switch.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/app/recent_files.h"
#include "core/context/message_ids.h"

namespace flowtile::editor {
class Editor;
}

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::app {

struct LocalTime {
    int year = 2000;  // four digits
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
using Clock = std::function<LocalTime()>;
LocalTime systemClock();

// "%s_#%03d-%s%s": the name without extension (and without an earlier
// history suffix), the counter (earlier + 1), "yymmdd-hhnnss" and ".Fwt"
// (or ".c" in the C-Code style). Keeps the folder.
std::string historyName(const std::string& name, const LocalTime& time, bool codeStyle);

// "Mode : " + message 16, 17 or 18 for BuildJob 0, 1, 2.
std::string buildSaveModeText(const context::AppContext& ctx);

class FileCommands {
public:
    explicit FileCommands(editor::Editor& editor, Clock clock = systemClock);

    editor::Editor& editor;
    context::AppContext& ctx;
    Clock clock;
    std::string saveDialogName;  // dlgSave's file name
    std::string openDialogName;  // dlgOpen's file name
    std::string buildModeText;   // main status panel 2
    RecentFiles recent;          // programs opened or saved last (File menu)

    // ---- building blocks ------------------------------------------------------
    // The discard question (when any program is modified) and closing the
    // sub-programs after it; confirmDiscard does both.
    bool confirmDiscard(int message);
    bool askDiscard(int message);
    void discardSubPrograms();
    void clearAllPrograms();
    void startNewProgram();
    std::string historyName(const std::string& name) const;

    // ---- commands ---------------------------------------------------------------
    // mmNewClick (message 41). Closing the Main window runs it with message
    // 189: the window is only minimised, its programs start anew. False when
    // the discard question was declined.
    bool newProgram(int message = kMsgConfirmNew);
    bool open();                             // mmOpenClick: asks, then the file dialog
    bool openFile(const std::string& path);  // after the dialog: the chosen file
    // A file of the recent list: the discard question, then the file, when it
    // fits the editing style.
    bool openRecent(const std::string& path);
    bool save();                             // mmSaveClick
    bool saveBeforeBuild();
    // Build: true when the build window should be shown.
    bool prepareBuild();

    // ---- main window ------------------------------------------------------------
    bool closeQuery();  // FormCloseQuery: true = the window may close
    // FormClose after the port is closed: saves the settings (main status
    // panel 0 "Ini:NG" on failure), clears the clipboard, closes every
    // sub-program and clears Main.
    void closing();
    bool switchToFlowtile();
    bool switchToCode();
    // The I/O set-up dialog closed with OK: the Flowtile style refreshes the
    // palette and marks the current program modified; the C-Code style
    // rewrites the include lines of Main's text for the new target.
    void setupAccepted();
    void setBuildJob(int mode);  // the three build save items
    void refreshBuildMode();
    // mmJpn (0) / mmEng (1): the language, the build mode text and every
    // open program's row captions.
    void setLanguage(int index);

private:
    bool saveWithDialog(int slot);
    bool writeCodeText(const std::string& path);
    void afterCodeFileChange(const std::string& path);
    bool confirmOrHistory(std::string& name);
};

// Modification time of a file in nanoseconds since the epoch, 0 when it does
// not exist (the C-Code style compares it with Program::textFileTime).
long long fileModificationTime(const std::string& path);

}  // namespace flowtile::app
