// A tool, not a test: pictures of the program's windows for people to look
// at, each drawn by the program's own code over the fixtures of its tests.
//   scripts/wine-run.sh build/win64/tests/take_screenshots.exe FOLDER [--gtest_filter=...]
// FOLDER is a Unix path; the pictures are FOLDER/NAME.png. Each picture is
// a GoogleTest case (its fixture sets the scene and cleans up), so a
// filter takes some of them; the run fails when a picture is not written.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures.h"
#include "support/test_support.h"

static std::string pictureFolder;  // the tool's argument, a Unix path

void TakePicture(const std::string &name, const RECT *area) {
  std::string file;
  if (area) {
    PumpMessages();
    file = pictureFolder + "/" + name + ".png";
    if (!TakeScreenshot(file, area->left, area->top, area->right - area->left,
                        area->bottom - area->top))
      file.clear();
  } else {
    file = SaveScreenshot(name);
  }
  EXPECT_FALSE(file.empty()) << "no picture " << name;
  if (!file.empty()) std::printf("Screenshot: %s\n", file.c_str());
}

int main(int argc, char **argv) {
  // Only failures and the count: the pictures' own lines say what was made.
  GTEST_FLAG_SET(brief, true);
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: take_screenshots FOLDER [--gtest_filter=PICTURES] (FOLDER a Unix path)\n");
    return 2;
  }
  pictureFolder = argv[1];
  const DWORD kind = GetFileAttributesA(WindowsPathFromUnix(pictureFolder).c_str());
  if (kind == INVALID_FILE_ATTRIBUTES || !(kind & FILE_ATTRIBUTE_DIRECTORY)) {
    std::fprintf(stderr, "take_screenshots: no folder %s\n", pictureFolder.c_str());
    return 2;
  }
  // SaveScreenshot saves where this names.
  _putenv(("TALLIX_SCREENSHOT_DIR=" + pictureFolder).c_str());
  return RUN_ALL_TESTS();
}
