#pragma once
#include <string>

// Flags and answers with the values the system gives them.
namespace mb {
constexpr unsigned OK = 0x0;
constexpr unsigned YesNo = 0x4;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr unsigned DefButton2 = 0x100;
constexpr int IdOk = 1;
constexpr int IdYes = 6;
constexpr int IdNo = 7;
}  // namespace mb

// A question of the program, named so that whoever answers for nobody (the
// unattended way) and the log tell questions apart without reading their
// text. The names, with their texts in one table: view/questions.h.
enum class Question : int;

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box of the application; returns the button pressed.
    virtual int Show(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // One of the program's named questions, with the text, caption and flags
    // of its table: shown as any box unless the platform answers or logs by
    // the name.
    virtual int Ask(Question, const std::string& text, const std::string& caption, unsigned flags) {
        return Show(text, caption, flags);
    }
    // A named question that the program answered itself, nobody being at
    // the machine: no box; a platform that logs records it as asked.
    virtual void Answered(Question, const std::string& /*text*/, const std::string& /*caption*/, unsigned /*flags*/,
                          int /*answer*/) {}
};
