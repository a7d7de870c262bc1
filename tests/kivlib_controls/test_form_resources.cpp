// Form resources give a char property and a picture in the text form's own syntax: each case is
// a small form of fixtures/ read from the executable's resources.
#include "controls_test_support.h"

#include "kivmonitor.h"
#include "stream.h"

using namespace ctltest;

namespace {

// Reading a resource fills these pointers from the components whose names match the fields listed
// below. A case holds just the components it needs, so the others stay null, and each test checks
// its pointer before using it.
class TCaseForm : public TForm {
  KIV_CLASS(TCaseForm)
public:
  explicit TCaseForm(TComponent* AOwner) : TForm(AOwner) {}
  TCaseForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}

  TKivEdit* Edit = nullptr;
  TKivCorners* Corners = nullptr;
  TKivMonitor* Monitor = nullptr;
};
KIV_BEGIN_CLASS(TCaseForm, TForm)
  KIV_FIELD(Edit)
  KIV_FIELD(Corners)
  KIV_FIELD(Monitor)
KIV_END_CLASS

Owned<TCaseForm> ReadCase(const char* ResName) {
  // Owned frees the form even if reading the resource throws.
  Owned<TCaseForm> F(CreateNew<TCaseForm>(nullptr));
  ReadComponentResource(F.get(), ResName);
  return F;
}

TEST(FormResources, PasswordCharReadsAQuotedCharACharCodeAndANumber) {
  for (const char* ResName : {"PASSWORD_QUOTED", "PASSWORD_CODE", "PASSWORD_NUMBER"}) {
    SCOPED_TRACE(ResName);
    Owned<TCaseForm> F = ReadCase(ResName);
    ASSERT_NE(F->Edit, nullptr);
    EXPECT_EQ(F->Edit->PasswordChar(), '*');
    // Asks the window itself as well, since the property could be right without the character
    // having reached the native control.
    EXPECT_EQ(SendMessageA(F->Edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
  }
}

// The pixels of make_picture_data.py: 5 by 3, a colour in each corner.
void ExpectFixturePicture(TPicture* P) {
  // Fails for a null graphic as well as for another kind, and returns before Bitmap() is called.
  // It leaves just this helper; the calling test goes on.
  ASSERT_NE(dynamic_cast<TBitmap*>(P->Graphic()), nullptr);
  EXPECT_EQ(P->Width(), 5);
  EXPECT_EQ(P->Height(), 3);
  TCanvas* C = P->Bitmap()->Canvas();
  // The corners all differ, so a picture flipped either way is noticed, and the unequal parts of
  // the middle pixel reveal swapped channels.
  EXPECT_EQ(C->Pixels(0, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(C->Pixels(4, 0), RGB(0, 0xFF, 0));
  EXPECT_EQ(C->Pixels(0, 2), RGB(0xFF, 0xFF, 0));
  EXPECT_EQ(C->Pixels(4, 2), RGB(0, 0, 0xFF));
  EXPECT_EQ(C->Pixels(2, 1), RGB(0x40, 0x50, 0x60));
}

TEST(FormResources, PictureDataGivesTheCornersAndTheMonitorTheirBitmap) {
  {
    SCOPED_TRACE("corners, the bitmap after its size");
    Owned<TCaseForm> F = ReadCase("PICTURE_CORNERS");
    ASSERT_NE(F->Corners, nullptr);
    ExpectFixturePicture(F->Corners->Picture());
  }
  {
    SCOPED_TRACE("monitor, the bitmap file alone");
    Owned<TCaseForm> F = ReadCase("PICTURE_MONITOR");
    ASSERT_NE(F->Monitor, nullptr);
    ExpectFixturePicture(F->Monitor->Picture());
  }
}

}  // namespace
