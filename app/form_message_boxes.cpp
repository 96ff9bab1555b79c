#include "app/form_message_boxes.h"

int FormMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
    if (beforeBox_) beforeBox_();
    return boxes_.Show(text, caption, flags);
}
