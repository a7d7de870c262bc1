// Pelms.scr /c where the common controls library cannot be loaded (a DLL override disables
// it): the options dialog cannot have its pages and track bars, so the run shows a clear
// error and ends once it is dismissed, instead of a dialog without tabs and with dead bars.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace {

using namespace e2e;

const std::string kOverrides = std::string(kAppDefaults) + "\\DllOverrides";

// The text of the static controls of a message box.
std::string BoxText(HWND Box) {
  std::string All;
  for (HWND W : AllWindows(Box))
    if (ClassOf(W) == "Static") All += TextOf(W);
  return All;
}

class NoCommonControls : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(WriteText(kOverrides.c_str(), "comctl32", "")); }
  void TearDown() override {
    Saver.Kill();
    RegDeleteKeyA(HKEY_CURRENT_USER, kOverrides.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
  }
  TProcess Saver;
};

TEST_F(NoCommonControls, OptionsShowAClearErrorAndTheRunEnds) {
  ASSERT_TRUE(Saver.Start(SaverCommand("/c")));
  HWND Box = Saver.Window([](HWND W) { return ClassOf(W) == "#32770"; }, 10000);
  ASSERT_NE(Box, nullptr) << "no error shown" << Describe(Saver.Pid());
  EXPECT_NE(BoxText(Box).find("COMCTL32.DLL"), std::string::npos) << BoxText(Box);
  EXPECT_EQ(Saver.Window([](HWND W) { return TextOf(W) == "Options for Pelms"; }, 0), nullptr)
      << "a broken options dialog is up";
  EXPECT_FALSE(Saver.Ended(300)) << "the error waits for OK";
  PostMessageA(Box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(Saver.Ended(5000)) << "the run stays alive after its error" << Describe(Saver.Pid());
}

}  // namespace
