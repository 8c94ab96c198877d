// Scripted fakes of the UI port and the editor port, and a context with a
// message table whose every entry names its own number ("#122"), so tests
// can tell which message a box showed.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/context/app_context.h"
#include "core/editor/editing.h"
#include "core/context/editor_port.h"
#include "core/model/program.h"

namespace flowtile::testing {

class FakeUi : public context::UiPort {
public:
    struct Box {
        std::string text;
        std::string caption;
        context::Icon icon;
        context::Buttons buttons;
    };
    std::vector<Box> boxes;
    std::deque<context::Answer> answers;  // empty: the first button
    std::vector<int> messageDialogs;  // tags asked
    std::deque<context::Answer> dialogAnswers;
    std::function<void(int)> onMessageDialog;

    context::Answer ask(const std::string& text, const std::string& caption, context::Icon icon,
                        context::Buttons buttons) override {
        boxes.push_back({text, caption, icon, buttons});
        if (!answers.empty()) {
            const context::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return (buttons == context::Buttons::YesNo || buttons == context::Buttons::YesNoCancel)
                   ? context::Answer::Yes
                   : context::Answer::Ok;
    }
    context::Answer messageDialog(int tag) override {
        messageDialogs.push_back(tag);
        if (onMessageDialog) onMessageDialog(tag);
        if (!dialogAnswers.empty()) {
            const context::Answer a = dialogAnswers.front();
            dialogAnswers.pop_front();
            return a;
        }
        return context::Answer::Ok;
    }
};

class FakeEditorPort : public editor::EditorPort {
public:
    std::vector<editor::DialogKind> dialogs;  // every dialog run, in order
    // Scripted dialog: may change editCommand and the request; returns the
    // modal result. Unset: OK without changes.
    std::function<int(editor::DialogRequest&)> onDialog;
    std::deque<std::string> openChoices;
    std::deque<std::string> saveChoices;
    std::vector<editor::FileDialogRequest> openRequests;
    std::vector<editor::FileDialogRequest> saveRequests;
    std::vector<std::pair<int, int>> menus;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<int> shown;
    editor::Cursor cursor = editor::Cursor::Default;

    int runDialog(editor::DialogRequest& request) override {
        dialogs.push_back(request.kind);
        return onDialog ? onDialog(request) : editor::kDialogOk;
    }
    std::string chooseOpenFile(const editor::FileDialogRequest& request) override {
        openRequests.push_back(request);
        if (openChoices.empty()) return {};
        std::string s = openChoices.front();
        openChoices.pop_front();
        return s;
    }
    std::string chooseSaveFile(const editor::FileDialogRequest& request) override {
        saveRequests.push_back(request);
        if (saveChoices.empty()) return {};
        std::string s = saveChoices.front();
        saveChoices.pop_front();
        return s;
    }
    void openEditMenu(int slot, int row) override { menus.emplace_back(slot, row); }
    void scrollToRow(int slot, int row) override { scrolls.emplace_back(slot, row); }
    void showProgramWindow(int slot) override { shown.push_back(slot); }
    void setCursor(editor::Cursor c) override { cursor = c; }
};

struct EditorFixture {
    FakeUi ui;
    FakeEditorPort port;
    std::unique_ptr<context::AppContext> ctx;
    std::unique_ptr<editor::Editor> ed;

    EditorFixture() {
        ctx = std::make_unique<context::AppContext>();
        ctx->ui = &ui;
        for (int lang = 0; lang < 2; ++lang) {
            for (int n = 0; n < context::kMessageCount; ++n) {
                ctx->lang.LangMsg[static_cast<size_t>(lang)][static_cast<size_t>(n)] =
                    "#" + std::to_string(n);
            }
        }
        ctx->store.openProgram(0);
        ed = std::make_unique<editor::Editor>(*ctx, port);
    }

    model::Program& prog(int slot = 0) { return ctx->store.at(slot); }
    model::EditCommand& ec() { return ctx->store.editCommand; }

    // Appends rows of the given kinds (cno of a BlockEnd by what it closes is
    // up to the caller).
    void rows(int slot, const std::vector<std::pair<int, int>>& kinds) {
        for (auto [sno, cno] : kinds) model::appendRow(prog(slot), sno, cno);
    }
    std::vector<int> snos(int slot = 0) {
        std::vector<int> v;
        for (auto& r : prog(slot).items) v.push_back(r.sno);
        return v;
    }
    std::vector<int> depths(int slot = 0) {
        std::vector<int> v;
        for (auto& r : prog(slot).items) v.push_back(r.indent);
        return v;
    }
    // Puts a palette button down (button identity = its Tag here).
    void press(int tag) {
        if (!ed->paletteDown() || ed->selectedTag() != tag) ed->paletteClick(tag, tag);
    }
};

}  // namespace flowtile::testing
