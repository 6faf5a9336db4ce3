// What the pictures of take_screenshots share: where they go and how one is
// taken.
#ifndef TALLIX_TESTS_SCREENSHOTS_PICTURES_H
#define TALLIX_TESTS_SCREENSHOTS_PICTURES_H

#include <windows.h>

#include <string>

// Lets the windows paint, then saves the whole display, or only area (screen
// coordinates) when one is given, as name.png in the tool's folder and
// prints its path. A picture that is not written fails the run.
void TakePicture(const std::string &name, const RECT *area = nullptr);

#endif
