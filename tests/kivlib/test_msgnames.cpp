// MessageName: every group's ends and gaps, the numbers of the platform's headers, and the
// CN_ names derived from the window messages they reflect.
#include "kivmsgnames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct NameCase {
  unsigned int msg;
  const char* name;
};

TEST(MessageName, GroupEndsAndGaps) {
  // Entries sit on both sides of a group's edge or around a hole: 0x0003 is named, 0x0004 is not,
  // 0x00A9 ends a run and 0x00AA follows it. The values above 0xFFFF check that the number is not
  // cut to 16 bits: 0x10000 would otherwise become 0 and give "WM_NULL", and 0x1B000 would become
  // 0xB000 and give "CM_ACTIVATE".
  const NameCase cases[] = {
      {0x0000, "WM_NULL"},           {0x0003, "WM_MOVE"},
      {0x0004, "WM_????"},           {0x001A, "WM_SETTINGCHANGE"},
      {0x00A9, "WM_NCMBUTTONDBLCLK"}, {0x00AA, "WM_????"},
      {0x00FF, "WM_????"},           {0x0100, "WM_KEYDOWN"},
      {0x010F, "WM_IME_COMPOSITION"}, {0x0138, "WM_CTLCOLORSTATIC"},
      {0x0139, "WM_????"},           {0x0200, "WM_MOUSEMOVE"},
      {0x020A, "WM_MOUSEWHEEL"},     {0x02A3, "WM_MOUSELEAVE"},
      {0x02A2, "WM_????"},           {0x0300, "WM_CUT"},
      {0x0358, "WM_HANDHELDFIRST"},  {0x038F, "WM_PENWINLAST"},
      {0x0390, "WM_????"},           {0x0400, "WM_????"},
      {0x8000, "WM_????"},           {0xAFFF, "WM_????"},
      {0xB000, "CM_ACTIVATE"},       {0xB021, "CM_RELEASE"},
      {0xB037, "CM_CHANGED"},        {0xB038, "WM_????"},
      {0xBC00, "WM_????"},           {0xBC2A, "WM_????"},
      {0xBC2B, "CN_DRAWITEM"},       {0xBD11, "CN_COMMAND"},
      {0xBE10, "CN_PARENTNOTIFY"},   {0xBE11, "WM_????"},
      {0xC000, "WM_????"},           {0xFFFF, "WM_????"},
      {0x10000, "WM_????"},          {0x1B000, "WM_????"},
      {0x10000000u, "WM_????"},      {0xFFFFFFFFu, "WM_????"},
  };
  // The number is streamed in hex, so a failure can be matched with the table entry directly.
  for (const NameCase& c : cases) EXPECT_EQ(MessageName(c.msg), c.name) << std::hex << c.msg;
}

// The numbers come from the platform's headers here, so a mistyped number in the table shows.
#define M(m) {m, #m}
// M puts the header's value in msg and, through #m, the unexpanded spelling of its argument in
// name. A constant that the headers define through another one therefore still yields the name
// written here.
TEST(MessageName, WindowMessagesMatchThePlatformHeaders) {
  const NameCase cases[] = {
      M(WM_NULL), M(WM_CREATE), M(WM_DESTROY), M(WM_MOVE), M(WM_SIZE), M(WM_ACTIVATE),
      M(WM_SETFOCUS), M(WM_KILLFOCUS), M(WM_ENABLE), M(WM_SETREDRAW), M(WM_SETTEXT),
      M(WM_GETTEXT), M(WM_GETTEXTLENGTH), M(WM_PAINT), M(WM_CLOSE), M(WM_QUERYENDSESSION),
      M(WM_QUIT), M(WM_QUERYOPEN), M(WM_ERASEBKGND), M(WM_SYSCOLORCHANGE), M(WM_ENDSESSION),
      M(WM_SHOWWINDOW), M(WM_SETTINGCHANGE), M(WM_DEVMODECHANGE), M(WM_ACTIVATEAPP),
      M(WM_FONTCHANGE), M(WM_TIMECHANGE), M(WM_CANCELMODE), M(WM_SETCURSOR),
      M(WM_MOUSEACTIVATE), M(WM_CHILDACTIVATE), M(WM_QUEUESYNC), M(WM_GETMINMAXINFO),
      M(WM_PAINTICON), M(WM_ICONERASEBKGND), M(WM_NEXTDLGCTL), M(WM_SPOOLERSTATUS),
      M(WM_DRAWITEM), M(WM_MEASUREITEM), M(WM_DELETEITEM), M(WM_VKEYTOITEM), M(WM_CHARTOITEM),
      M(WM_SETFONT), M(WM_GETFONT), M(WM_SETHOTKEY), M(WM_GETHOTKEY), M(WM_QUERYDRAGICON),
      M(WM_COMPAREITEM), M(WM_COMPACTING), M(WM_COMMNOTIFY), M(WM_WINDOWPOSCHANGING),
      M(WM_WINDOWPOSCHANGED), M(WM_POWER), M(WM_COPYDATA), M(WM_CANCELJOURNAL), M(WM_NOTIFY),
      M(WM_INPUTLANGCHANGEREQUEST), M(WM_INPUTLANGCHANGE), M(WM_TCARD), M(WM_HELP),
      M(WM_USERCHANGED), M(WM_NOTIFYFORMAT), M(WM_CONTEXTMENU), M(WM_STYLECHANGING),
      M(WM_STYLECHANGED), M(WM_DISPLAYCHANGE), M(WM_GETICON), M(WM_SETICON), M(WM_NCCREATE),
      M(WM_NCDESTROY), M(WM_NCCALCSIZE), M(WM_NCHITTEST), M(WM_NCPAINT), M(WM_NCACTIVATE),
      M(WM_GETDLGCODE), M(WM_NCMOUSEMOVE), M(WM_NCLBUTTONDOWN), M(WM_NCLBUTTONUP),
      M(WM_NCLBUTTONDBLCLK), M(WM_NCRBUTTONDOWN), M(WM_NCRBUTTONUP), M(WM_NCRBUTTONDBLCLK),
      M(WM_NCMBUTTONDOWN), M(WM_NCMBUTTONUP), M(WM_NCMBUTTONDBLCLK),
      M(WM_KEYDOWN), M(WM_KEYUP), M(WM_CHAR), M(WM_DEADCHAR), M(WM_SYSKEYDOWN), M(WM_SYSKEYUP),
      M(WM_SYSCHAR), M(WM_SYSDEADCHAR), M(WM_IME_STARTCOMPOSITION), M(WM_IME_ENDCOMPOSITION),
      M(WM_IME_COMPOSITION), M(WM_INITDIALOG), M(WM_COMMAND), M(WM_SYSCOMMAND), M(WM_TIMER),
      M(WM_HSCROLL), M(WM_VSCROLL), M(WM_INITMENU), M(WM_INITMENUPOPUP), M(WM_MENUSELECT),
      M(WM_MENUCHAR), M(WM_ENTERIDLE), M(WM_CTLCOLORMSGBOX), M(WM_CTLCOLOREDIT),
      M(WM_CTLCOLORLISTBOX), M(WM_CTLCOLORBTN), M(WM_CTLCOLORDLG), M(WM_CTLCOLORSCROLLBAR),
      M(WM_CTLCOLORSTATIC),
      M(WM_MOUSEMOVE), M(WM_LBUTTONDOWN), M(WM_LBUTTONUP), M(WM_LBUTTONDBLCLK),
      M(WM_RBUTTONDOWN), M(WM_RBUTTONUP), M(WM_RBUTTONDBLCLK), M(WM_MBUTTONDOWN),
      M(WM_MBUTTONUP), M(WM_MBUTTONDBLCLK), M(WM_MOUSEWHEEL), M(WM_PARENTNOTIFY),
      M(WM_ENTERMENULOOP), M(WM_EXITMENULOOP), M(WM_NEXTMENU), M(WM_SIZING),
      M(WM_CAPTURECHANGED), M(WM_MOVING), M(WM_POWERBROADCAST), M(WM_DEVICECHANGE),
      M(WM_MDICREATE), M(WM_MDIDESTROY), M(WM_MDIACTIVATE), M(WM_MDIRESTORE), M(WM_MDINEXT),
      M(WM_MDIMAXIMIZE), M(WM_MDITILE), M(WM_MDICASCADE), M(WM_MDIICONARRANGE),
      M(WM_MDIGETACTIVE), M(WM_MDISETMENU), M(WM_ENTERSIZEMOVE), M(WM_EXITSIZEMOVE),
      M(WM_DROPFILES), M(WM_MDIREFRESHMENU), M(WM_IME_SETCONTEXT), M(WM_IME_NOTIFY),
      M(WM_IME_CONTROL), M(WM_IME_COMPOSITIONFULL), M(WM_IME_SELECT), M(WM_IME_CHAR),
      M(WM_IME_KEYDOWN), M(WM_IME_KEYUP), M(WM_MOUSEHOVER), M(WM_MOUSELEAVE),
      M(WM_CUT), M(WM_COPY), M(WM_PASTE), M(WM_CLEAR), M(WM_UNDO), M(WM_RENDERFORMAT),
      M(WM_RENDERALLFORMATS), M(WM_DESTROYCLIPBOARD), M(WM_DRAWCLIPBOARD),
      M(WM_PAINTCLIPBOARD), M(WM_VSCROLLCLIPBOARD), M(WM_SIZECLIPBOARD),
      M(WM_ASKCBFORMATNAME), M(WM_CHANGECBCHAIN), M(WM_HSCROLLCLIPBOARD),
      M(WM_QUERYNEWPALETTE), M(WM_PALETTEISCHANGING), M(WM_PALETTECHANGED), M(WM_HOTKEY),
      M(WM_PRINT), M(WM_PRINTCLIENT), M(WM_HANDHELDFIRST), M(WM_HANDHELDLAST), M(WM_AFXFIRST),
      M(WM_AFXLAST), M(WM_PENWINFIRST), M(WM_PENWINLAST),
  };
  // Guards the list against a dropped or added line. It is the same number the walk below expects
  // for wm, so a new window message changes both.
  EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), 186u);
  for (const NameCase& c : cases) EXPECT_EQ(MessageName(c.msg), c.name) << std::hex << c.msg;
}
#undef M

// Walks every 16-bit number: exactly 265 named, all names distinct, and each CN_ entry names
// the window message 0xBC00 below it.
TEST(MessageName, TableHoldsExactly265DistinctNames) {
  std::set<std::string> names;
  unsigned wm = 0, cm = 0, cn = 0;
  // The counter must be wider than 16 bits: a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (unsigned int m = 0; m <= 0xFFFF; ++m) {
    std::string name = MessageName(m);
    // Unnamed numbers all share the placeholder, so they must be skipped before the duplicate
    // check and the counts.
    if (name == "WM_????") continue;
    EXPECT_TRUE(names.insert(name).second) << name;
    // The group is chosen by number, not by prefix, so a name placed in the wrong range fails its
    // prefix check. 0x0390 is one past WM_PENWINLAST.
    if (m < 0x0390) {
      ++wm;
      EXPECT_EQ(name.compare(0, 3, "WM_"), 0) << name;
    } else if (m >= 0xB000 && m <= 0xB037) {
      ++cm;
      EXPECT_EQ(name.compare(0, 3, "CM_"), 0) << name;
    } else {
      // Takes every other named number, so a stray name between the groups also ends up here and
      // must pass the CN_ checks.
      ++cn;
      // Stops the test on a mismatch, because the next step relies on the three-character prefix.
      ASSERT_EQ(name.compare(0, 3, "CN_"), 0) << std::hex << m << " " << name;
      // For example, 0xBD11 is CN_COMMAND: 0xBD11 - 0xBC00 is 0x0111, whose name must be "WM_"
      // plus "COMMAND".
      EXPECT_EQ(MessageName(m - 0xBC00), "WM_" + name.substr(3)) << name;
    }
  }
  EXPECT_EQ(wm, 186u);
  // The range 0xB000 to 0xB037 holds exactly 56 numbers, so this count also proves it has no gaps.
  // The three counts add up to 265.
  EXPECT_EQ(cm, 56u);
  EXPECT_EQ(cn, 23u);
}

}  // namespace
