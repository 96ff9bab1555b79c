#include "app/form_message_boxes.h"

int FormMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
    if (beforeBox_) beforeBox_();
    return boxes_.Show(text, caption, flags);
}

int FormMessageBoxes::Ask(Question question, const std::string& text, const std::string& caption, unsigned flags) {
    if (beforeBox_) beforeBox_();
    return boxes_.Ask(question, text, caption, flags);
}
