// The language editor window: both languages' messages side by side, edited
// in a grid and written back to the two language files.
#pragma once

#include <QDialog>
#include <functional>

#include "core/context/language_editor.h"

class QAction;
class QTableWidget;
class QTableWidgetItem;

namespace flowtile::context {
struct AppContext;
}  // namespace flowtile::context

namespace flowtile::ui {

class LanguageWindow : public QDialog {
    Q_OBJECT
public:
    LanguageWindow(context::AppContext& ctx, QWidget* parent = nullptr);

    QTableWidget* grid() const { return sGrid_; }
    QAction* openAction() const { return mmOpen_; }
    QAction* saveAction() const { return mmSave_; }
    QAction* quitAction() const { return mmQuit_; }

    // The Open and Save confirmations (file dialogs by default; the file
    // chosen is not used, the configured paths are). Tests replace them.
    std::function<bool(bool save, const QString& initialFile)> confirmFile;
    // A failure the user must see (a message box by default).
    std::function<void(const QString& text)> showFailure;

    void openClick();
    void saveClick();

protected:
    void done(int result) override;

private:
    void fillGrid();
    void cellEdited(QTableWidgetItem* item);
    void commitOpenEditor();
    void reportFailed(const char* what, const std::vector<std::string>& files);

    context::AppContext& ctx_;
    context::LanguageEditor editor_;
    QTableWidget* sGrid_ = nullptr;
    QAction* mmOpen_ = nullptr;
    QAction* mmSave_ = nullptr;
    QAction* mmQuit_ = nullptr;
    bool filling_ = false;
};

// Runs the language editor modally over `parent`; afterwards the edited texts
// are in use and `reapplyLanguage` shows them (the main window's language
// switch). The caller hides the menu item that revealed the editor.
void runLanguageEditor(context::AppContext& ctx, QWidget* parent,
                       const std::function<void()>& reapplyLanguage);

}  // namespace flowtile::ui
