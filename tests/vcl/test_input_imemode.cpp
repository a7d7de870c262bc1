// Input methods: the mode is applied when the control gets the focus, through imm32 loaded at
// run time; where the thread has no input-method context, focusing changes nothing and fails
// nothing.
#include "input_test_form.h"

#include <imm.h>

using namespace inputtest;

// The cases run in order on one form, so each SetFocus also takes the focus from the control
// before it. Memo1 therefore takes it from ListBox1, and Edit2 holds it at the end, which the
// closing comparison relies on.
TEST_F(InputForm, TheImeModeIsAppliedWhenTheControlGetsTheFocus) {
  ShowInFront();
  struct Case {
    TWinControl* Control;
    TImeMode Mode;
  };
  const Case Cases[] = {
      {Form->ComboBox1, imOpen}, {Form->Edit1, imClose}, {Form->ListBox1, imDisable},
      {Form->Memo1, imSKata},    {Form->Edit2, imDontCare},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Control->Name());
    EXPECT_EQ(C.Control->ImeMode(), C.Mode);
    C.Control->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return C.Control->Focused(); }));
    HWND H = GetFocus();
    // ImmGetContext gives null when the window has no input context. For modes other than
    // imDisable that skips the checks instead of failing them, so the test also passes where the
    // thread has no input method.
    HIMC Context = ImmGetContext(H);
    if (C.Mode == imDisable) {
      EXPECT_EQ(Context, nullptr) << "the input method is switched off while focused";
    } else if (Context) {
      if (C.Mode == imOpen || C.Mode == imSKata) {
        EXPECT_TRUE(ImmGetOpenStatus(Context));
      }
      if (C.Mode == imClose) {
        EXPECT_FALSE(ImmGetOpenStatus(Context));
      }
      if (C.Mode == imSKata) {
        DWORD Conv = 0, Sent = 0;
        ASSERT_TRUE(ImmGetConversionStatus(Context, &Conv, &Sent));
        // The mask includes the full-shape bit but the expected value does not, so imSKata must
        // set native and katakana and leave full shape clear.
        EXPECT_EQ(Conv & (IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE),
                  static_cast<DWORD>(IME_CMODE_NATIVE | IME_CMODE_KATAKANA));
      }
    }
    if (Context) ImmReleaseContext(H, Context);
  }
  // The list box got its input method back when the focus left it.
  HWND LH = Form->ListBox1->Handle();
  // Edit2 has imDontCare and serves as the reference. Both contexts must exist or both be null, so
  // a machine without input methods passes too.
  HIMC Back = ImmGetContext(LH);
  HIMC Other = ImmGetContext(Form->Edit2->Handle());
  EXPECT_EQ(Back != nullptr, Other != nullptr);
  if (Back) ImmReleaseContext(LH, Back);
  if (Other) ImmReleaseContext(Form->Edit2->Handle(), Other);
}

TEST(ImeMode, IsStreamedAndChangingItWhileFocusedAppliesIt) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  TEdit* E = new TEdit(F.get());
  E->SetParent(F.get());
  SetEnumProp(E, "ImeMode", "imHira");
  SetStrProp(E, "ImeName", "Some input method");
  EXPECT_EQ(E->ImeMode(), imHira);
  EXPECT_EQ(GetEnumProp(E, "ImeMode"), "imHira");
  EXPECT_EQ(GetStrProp(E, "ImeName"), "Some input method");
  Owned<TEdit> Fresh(new TEdit(nullptr));
  EXPECT_EQ(Fresh->ImeMode(), imDontCare) << "the default";
  F->Show();
  E->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return E->Focused(); }));
  // The edit already has the focus, so the setter must apply the mode itself; no focus change
  // follows to do it.
  E->SetImeMode(imClose);
  HIMC Context = ImmGetContext(E->Handle());
  if (Context) {
    EXPECT_FALSE(ImmGetOpenStatus(Context));
    ImmReleaseContext(E->Handle(), Context);
  }
}

// A window without an input-method context: every mode is applied harmlessly, and the window
// is left as it was.
TEST(ImeMode, AWindowWithoutAnInputMethodIsLeftAlone) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  TEdit* A = new TEdit(F.get());
  A->SetParent(F.get());
  TEdit* B = new TEdit(F.get());
  B->SetParent(F.get());
  B->SetTop(30);
  F->Show();
  // Passing null detaches the context and returns the previous one, which is kept and associated
  // again at the end while the window still exists.
  HIMC Own = ImmAssociateContext(A->Handle(), nullptr);
  for (TImeMode M : {imOpen, imClose, imDisable, imHira, imDontCare}) {
    SCOPED_TRACE(static_cast<int>(M));
    A->SetImeMode(M);
    A->SetImeName("No such input method");
    A->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return A->Focused(); }));
    EXPECT_EQ(ImmGetContext(A->Handle()), nullptr);
    // Leaving A runs the path that gives back an input method. After imDisable in particular it
    // must not hand A a context it did not have.
    B->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return B->Focused(); }));
    EXPECT_EQ(ImmGetContext(A->Handle()), nullptr);
  }
  ImmAssociateContext(A->Handle(), Own);
}
