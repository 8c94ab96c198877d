// What the core asks of a user interface: questions, message boxes and the
// event pump. The desktop app and the command-line tool implement it for
// real; tests implement it with scripted fakes.
#pragma once

#include <string>

namespace flowtile::context {

// Open/save dialog filters of the styles.
inline constexpr const char* kFlowtileFilter = "Flowtile (*.Fwt)|*.Fwt|All Files (*.*)|*.*";
inline constexpr const char* kCodeFilter = "C-Code (*.c)|*.c|All Files (*.*)|*.*";


enum class Icon { None, Information, Warning, Question, Error };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

class UiPort {
public:
    virtual ~UiPort() = default;
    // A modal message box. Texts are 8-bit file code page text.
    virtual Answer ask(const std::string& text, const std::string& caption, Icon icon,
                       Buttons buttons) = 0;
    // The question dialog of the save policy (tag 0) and of the set-up
    // policy (tag 1). It may change the policy it asks about.
    virtual Answer messageDialog(int /*tag*/) { return Answer::Ok; }
    // Processes pending window events (long reads and waits call it).
    virtual void dispatch() {}
};

// Answers every question with its first button (OK / Yes) and shows nothing.
class SilentUi : public UiPort {
public:
    Answer ask(const std::string&, const std::string&, Icon, Buttons b) override {
        return (b == Buttons::YesNo || b == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
    }
};

}  // namespace flowtile::context
