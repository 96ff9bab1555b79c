#include "view/application_error.h"

void ShowApplicationError(MessageBoxes& boxes, const std::exception& error) {
    boxes.Show(error.what(), ApplicationTitle, mb::IconError);
}
