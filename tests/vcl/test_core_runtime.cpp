// The runtime's throw helpers and terminate message as the layer provides them: the standard
// containers' errors are std::exceptions with the runtime's messages, and the application
// shows them as it shows its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms.h"
#include "terminate.h"

namespace {

struct TThrowCase {
  const char* Name;
  std::function<void()> Fails;
  const char* Message;  // the exact message; null: only that it is not empty
};

const TThrowCase kThrowCases[] = {
    {"VectorAt",
     [] {
       // Index 7 into 3 elements supplies both numbers in the expected text.
       std::vector<int> V(3);
       (void)V.at(7);
     },
     "vector::_M_range_check: __n (which is 7) >= this->size() (which is 3)"},
    {"StringSubstr", [] { (void)std::string("abc").substr(9); },
     "basic_string::substr: __pos (which is 9) > this->size() (which is 3)"},
    {"VectorReserve",
     [] {
       std::vector<int> V;
       // One element beyond max_size() fails the container's own length check, so no memory is
       // requested.
       V.reserve(V.max_size() + 1);
     },
     nullptr},
    {"StringTooLong",
     [] {
       std::string S;
       S.resize(S.max_size() + 1);
     },
     nullptr},
};

class ThrowHelpers : public ::testing::TestWithParam<TThrowCase> {};

TEST_P(ThrowHelpers, AreStdExceptionsWithTheRuntimesMessage) {
  const TThrowCase& C = GetParam();
  try {
    C.Fails();
    FAIL() << "nothing was thrown";
  } catch (const std::exception& E) {
    // With no fixed text the case only asks for a message longer than 5 characters.
    if (C.Message)
      EXPECT_STREQ(E.what(), C.Message);
    else
      EXPECT_GT(strlen(E.what()), 5u) << E.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Runtime, ThrowHelpers, ::testing::ValuesIn(kThrowCases),
                         [](const ::testing::TestParamInfo<TThrowCase>& I) {
                           // The name becomes part of the test's name, so it must be unique and
                           // made of letters, digits or underscores.
                           return std::string(I.param.Name);
                         });

TEST(ThrowHelpersShown, TheApplicationShowsTheMessage) {
  std::vector<std::string> Shown;
  struct TCatch {
    std::vector<std::string>* Shown;
    void Catch(TObject*, Exception* E) { Shown->push_back(E->Message); }
  } Catcher{&Shown};
  const TExceptionEvent Saved = Application->OnException;
  Application->OnException = TExceptionEvent::Bind<&TCatch::Catch>(&Catcher);
  try {
    (void)std::vector<int>(2).at(4);
  } catch (...) {
    // HandleException is called inside the catch block, while the error is still the current
    // exception.
    Application->HandleException(Application);
  }
  // The handler goes back before the ASSERT, which may return early: Catcher is a local, and
  // Application must not keep a binding to it.
  Application->OnException = Saved;
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "vector::_M_range_check: __n (which is 4) >= this->size() (which is 2)");
}

TEST(TerminateMessage, NamesTheErrorThatEndsTheProgram) {
  char Text[200];
  // With no exception in flight the sentence ends in a full stop; with one it ends in a colon, a
  // blank line and the error's text.
  TerminateMessage(Text, sizeof Text);
  EXPECT_STREQ(Text, "The program has ended because of an error it could not handle.");
  try {
    throw Exception("Out of squares");
  } catch (...) {
    TerminateMessage(Text, sizeof Text);
  }
  EXPECT_STREQ(Text,
               "The program has ended because of an error it could not handle:\n\nOut of squares");
  try {
    // An int carries no message, so a fixed phrase takes its place.
    throw 42;
  } catch (...) {
    TerminateMessage(Text, sizeof Text);
  }
  EXPECT_STREQ(
      Text, "The program has ended because of an error it could not handle:\n\nUnknown exception");
  // Eight bytes hold seven characters and the terminating zero, so the text is cut to "The pro".
  char Small[8];
  TerminateMessage(Small, sizeof Small);
  EXPECT_STREQ(Small, "The pro");
}

}  // namespace
