/*
 * Reads component trees from form text and from the executable's resources, and checks the
 * objects, the order of the calls made on them and the errors. The test classes publish
 * properties, fields and methods through the KIV tables, and their setters append to the shared
 * log SLog, which Joined turns into one string to compare. Alive counts the TThing objects in
 * existence, so a tree left behind by a failed read shows up as a wrong count. The Reader fixture
 * builds a second, global root before each test, so that references can lead out of the text being
 * read. Further tests cover nesting depth, and measure stack use on a thread of their own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics.h"
#include "stream.h"

KIV_ENUM(TStreamMode, smOff, smOn, smAuto)
using TStreamModes = Set<TStreamMode>;

namespace {

// Shared by all the classes below and by nested reads, so entries stand in the order in which the
// calls really happened.
std::vector<String> SLog;
// Raised in TThing's constructor and lowered in its destructor, so descendants count too; TRoot
// objects do not.
int Alive = 0;

String Joined() {
  String R;
  // The separator goes before each entry once R has text: entries "a" and "b" give "a | b".
  for (const String& S : SLog) R += (R.empty() ? "" : " | ") + S;
  return R;
}

class TSub : public TPersistent {
  KIV_CLASS(TSub)
public:
  String Name() const { return FName; }
  void SetName(const String& S) {
    SLog.push_back("Sub.Name=" + S);
    FName = S;
  }

private:
  String FName;
};
KIV_BEGIN_CLASS(TSub, TPersistent)
  KIV_PROP(Name, Name, SetName)
KIV_END_CLASS

class TStreamItem : public TCollectionItem {
  KIV_CLASS(TStreamItem)
public:
  explicit TStreamItem(TCollection* C) : TCollectionItem(C) {}
  // These defaults matter: an item that leaves out Min or Max in the text keeps them, as the
  // second item of FullText keeps Min = 0.
  int Min = 0;
  int Max = 100;
};
KIV_BEGIN_CLASS(TStreamItem, TCollectionItem)
  KIV_PROP(Min, Min, Min)
  KIV_PROP(Max, Max, Max)
KIV_END_CLASS

class TStreamItems : public TOwnedCollection {
  KIV_CLASS(TStreamItems)
public:
  explicit TStreamItems(TPersistent* O) : TOwnedCollection(O, TStreamItem::StaticClass()) {}
  // A null Item means that the collection as a whole has changed. FullText reads two items and
  // expects a single "Ranges.Update all", so a notification for each item would break the expected
  // log.
  void Update(TCollectionItem* Item) override {
    SLog.push_back(Item ? "Ranges.Update item" : "Ranges.Update all");
  }
};
KIV_BEGIN_CLASS(TStreamItems, TOwnedCollection)
KIV_END_CLASS

class TThing : public TComponent {
  KIV_CLASS(TThing)
public:
  // The nested objects must exist before any property is read, since Sub.Name, Lines.Strings and
  // Ranges are read into them and not created by the text.
  explicit TThing(TComponent* AOwner) : TComponent(AOwner) {
    ++Alive;
    FSub = new TSub();
    FLines = new TStringList();
    FLines->OnChange = MakeMethod<&TThing::LinesChanged>(this);
    FRanges = new TStreamItems(this);
    FPicture = new TPicture();
  }
  // Frees the four objects made in the constructor. FBuddy is left alone because it only refers to
  // a component that has another owner.
  ~TThing() override {
    --Alive;
    FSub->Free();
    FLines->Free();
    FRanges->Free();
    FPicture->Free();
  }
  // Logs the new name after the inherited call has accepted it; a name refused there with an
  // exception leaves no entry.
  void SetName(const String& N) override {
    TComponent::SetName(N);
    SLog.push_back("name " + N);
  }
  // Only logs, and reads the parent's name, so P must not be null. The entry "parent Main" also
  // shows that the root has its name before its children are attached.
  void SetParentComponent(TComponent* P) override {
    SLog.push_back("parent " + P->Name());
  }
  // The suffix " done" appears only if csLoading is already gone after the inherited call, so the
  // log records the state as well as the order.
  void Loaded() override {
    TComponent::Loaded();
    SLog.push_back("loaded " + Name() + (ComponentState().Contains(csLoading) ? "" : " done"));
  }
  int Size() const { return FSize; }
  void SetSize(int V) {
    // Thrown before the log entry and the assignment, so a refused value leaves no trace. The
    // malformed text with Size = -1 relies on this message reaching the reader's error.
    if (V < 0) throw EInvalidOperation("negative size");
    SLog.push_back(Name() + ".Size=" + IntToStr(V));
    FSize = V;
  }
  String Caption() const { return FCaption; }
  void SetCaption(const String& S) {
    SLog.push_back(Name() + ".Caption=" + S);
    FCaption = S;
  }
  TComponent* Buddy() const { return FBuddy; }
  // Accepts null, logged as "nil". Its place in the log shows when references are resolved
  // compared with the plain properties.
  void SetBuddy(TComponent* C) {
    SLog.push_back(Name() + ".Buddy=" + (C ? C->Name() : String("nil")));
    FBuddy = C;
  }
  TSub* Sub() const { return FSub; }
  // Copies the contents and keeps FSub itself, so the thing goes on owning the object it created;
  // the setters for Lines, Ranges and Picture do the same.
  void SetSub(TSub* S) { FSub->Assign(S); }
  TStringList* Lines() const { return FLines; }
  void SetLines(TStringList* L) { FLines->Assign(L); }
  TStreamItems* Ranges() const { return FRanges; }
  void SetRanges(TStreamItems* R) { FRanges->Assign(R); }
  TPicture* Picture() const { return FPicture; }
  void SetPicture(TPicture* P) { FPicture->Assign(P); }
  // Runs through FLines->OnChange. The strings 'a' and 'b c' are expected to give one entry, a,"b
  // c", where the quotes come from the blank in the second string.
  void LinesChanged(TObject*) { SLog.push_back("Lines changed " + FLines->CommaText()); }

  // These public fields are published directly, without a setter, so reading them leaves nothing
  // in the log and the tests check their values instead.
  TStreamMode Mode = smOff;
  TStreamModes Modes;
  bool Enabled = false;
  double Ratio = 0;
  // Takes a string of exactly one character: both 'ab' and '' are refused as invalid values.
  char Mark = 0;
  TFontCharset Charset = DEFAULT_CHARSET;
  TNotifyEvent OnFire;

private:
  int FSize = 0;
  String FCaption;
  TComponent* FBuddy = nullptr;
  TSub* FSub;
  TStringList* FLines;
  TStreamItems* FRanges;
  TPicture* FPicture;
};
// Each entry gives the published name, then what is read and what is written; where both are the
// field itself there is no setter call. Charset also passes its type information explicitly, and
// the tests expect 300 and -1 to be refused for it.
KIV_BEGIN_CLASS(TThing, TComponent)
  KIV_PROP(Size, Size, SetSize)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Mode, Mode, Mode)
  KIV_PROP(Modes, Modes, Modes)
  KIV_PROP(Enabled, Enabled, Enabled)
  KIV_PROP(Ratio, Ratio, Ratio)
  KIV_PROP(Sub, Sub, SetSub)
  KIV_PROP(Lines, Lines, SetLines)
  KIV_PROP(Ranges, Ranges, SetRanges)
  KIV_PROP(Buddy, Buddy, SetBuddy)
  KIV_PROP(Mark, Mark, Mark)
  KIV_PROP_T(Charset, Charset, Charset, CharsetTypeInfo())
  KIV_PROP(Picture, Picture, SetPicture)
  KIV_PROP(OnFire, OnFire, OnFire)
KIV_END_CLASS

// Owns the objects nested in it, as the viewers do.
class TViewer : public TThing {
  KIV_CLASS(TViewer)
public:
  explicit TViewer(TComponent* AOwner) : TThing(AOwner) {}
  // Makes the viewer the owner of objects nested in it, so Controller1 is found through Two and
  // not through the root, and the text has to refer to it as Two.Controller1.
  TComponent* GetChildOwner() override { return this; }
};
KIV_BEGIN_CLASS(TViewer, TThing)
KIV_END_CLASS

// Not registered: found through the class of the root's published field.
class TFieldOnly : public TThing {
  KIV_CLASS(TFieldOnly)
public:
  explicit TFieldOnly(TComponent* AOwner) : TThing(AOwner) {}
};
KIV_BEGIN_CLASS(TFieldOnly, TThing)
KIV_END_CLASS

class TRoot : public TComponent {
  KIV_CLASS(TRoot)
public:
  explicit TRoot(TComponent* AOwner) : TComponent(AOwner) {}
  // Bound by name from OnFire = Fire through the KIV_METHOD entry. The cast is unchecked, so the
  // sender must be a TComponent.
  void Fire(TObject* Sender) { SLog.push_back("fired by " + static_cast<TComponent*>(Sender)->Name()); }
  void Loaded() override {
    TComponent::Loaded();
    SLog.push_back("loaded root");
  }
  // Filled in by the reader when a component of the same name is read into this root.
  TThing* One = nullptr;
  // No component called Spare is ever read, so the pointer stays null; the field is here for its
  // class, which lets the text name TFieldOnly.
  TFieldOnly* Spare = nullptr;
};
KIV_BEGIN_CLASS(TRoot, TComponent)
  KIV_METHOD(Fire)
  KIV_FIELD(One)
  KIV_FIELD(Spare)
KIV_END_CLASS

// Reads another root from its post-construction chain, in the middle of the outer read.
const char* InnerText =
    "object Inner: TRoot\n"
    "  object A: TThing\n"
    "    Buddy = B\n"
    "  end\n"
    "  object B: TThing\n"
    "  end\n"
    "end\n";
// The root made by the latest TNester. Nothing owns it, so the test that reads a TNester has to
// free it.
TRoot* LastInner = nullptr;

class TNester : public TThing {
  KIV_CLASS(TNester)
public:
  explicit TNester(TComponent* AOwner) : TThing(AOwner) {}
  // Runs a complete second read while the outer one is creating this object. In the expected log
  // all of Inner's entries, its Loaded calls included, come before N gets its parent and name, so
  // the two reads must not share pending references or lists of loaded objects.
  void Constructed() override {
    TThing::Constructed();
    LastInner = Create<TRoot>(nullptr);
    ReadComponentText(LastInner, InnerText, "INNER");
  }
};
KIV_BEGIN_CLASS(TNester, TThing)
KIV_END_CLASS

struct TRegisterStreamClasses {
  // Runs during static initialisation, before any test. TRoot is not in the list because each test
  // creates the root itself and the text only fills it.
  TRegisterStreamClasses() {
    const TPersistentClass Classes[] = {TThing::StaticClass(), TViewer::StaticClass(),
                                        TNester::StaticClass()};
    // The second argument is the index of the last entry, not the count: 2 covers all three
    // classes. A class added to the array needs this number raised.
    RegisterClasses(Classes, 2);
  }
} RegisterStreamClasses;

TRoot* GlobalRoot = nullptr;
// Resolves the first part of a reference such as Glob.Target, ignoring case. Returns null for
// other names, and also while there is no global root.
TComponent* FindTestGlobal(const String& Name) {
  return GlobalRoot && SameText(GlobalRoot->Name(), Name) ? GlobalRoot : nullptr;
}

class Reader : public ::testing::Test {
protected:
  void SetUp() override {
    SLog.clear();
    GlobalRoot = Create<TRoot>(nullptr);
    GlobalRoot->SetName("Glob");
    Create<TThing>(GlobalRoot)->SetName("Target");
    RegisterFindGlobalComponentProc(&FindTestGlobal);
    // Naming Target above has already logged "name Target"; the log is emptied so that a test sees
    // only its own entries.
    SLog.clear();
    Root = Create<TRoot>(nullptr);
  }
  // The lookup is unregistered before the global root is freed, so it is never registered with a
  // root that is gone. Freeing both roots must bring Alive back to 0, which makes this a leak
  // check for every test of the fixture.
  void TearDown() override {
    TObject::Free(Root);
    UnregisterFindGlobalComponentProc(&FindTestGlobal);
    FreeAndNil(GlobalRoot);
    EXPECT_EQ(Alive, 0);
  }
  TRoot* Root = nullptr;
};

// Covers each kind of value once, with a reference forward to Two, one into a nested owner and one
// to the global root. Caption is pieced together: 'It''s ' gives It's and a blank, #65 gives A,
// and the + joins 'B' from the next line, so the result is It's AB.
const char* FullText =
    "object Main: TRoot\n"
    "  Tag = -3\n"
    "  OldCreateOrder = False\n"
    "  PixelsPerInch = 96\n"
    "  object One: TThing\n"
    "    Left = 8\n"
    "    Size = 10\n"
    "    Caption = 'It''s '#65 +\n"
    "      'B'\n"
    "    Mode = smAuto\n"
    "    Modes = [smOff, smAuto]\n"
    "    Enabled = True\n"
    "    Ratio = 1.5\n"
    "    Sub.Name = 'inner'\n"
    "    Lines.Strings = (\n"
    "      'a'\n"
    "      'b c')\n"
    "    Ranges = <\n"
    "      item\n"
    "        Min = 1\n"
    "        Max = 5\n"
    "      end\n"
    "      item\n"
    "        Max = 7\n"
    "      end>\n"
    "    Buddy = Two\n"
    "    OnFire = Fire\n"
    "  end\n"
    "  object Two: TViewer\n"
    "    Buddy = Two.Controller1\n"
    "    object Controller1: TFieldOnly\n"
    "      Buddy = Glob.Target\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(Reader, ReadsInFileOrderThenFixesReferencesThenLoaded) {
  ReadComponentText(Root, FullText, "TESTRES");
  // Three phases show here: objects and plain properties in text order, then all Buddy references,
  // then Loaded with the root first. One.Buddy names Two before Two exists, which is why
  // references have to wait until the whole text is read.
  EXPECT_EQ(Joined(),
            "parent Main | name One | One.Size=10 | One.Caption=It's AB | Sub.Name=inner | "
            "Lines changed a,\"b c\" | Ranges.Update all | "
            "parent Main | name Two | parent Two | name Controller1 | "
            "One.Buddy=Two | Two.Buddy=Controller1 | Controller1.Buddy=Target | "
            "loaded root | loaded One done | loaded Two done | loaded Controller1 done");
  EXPECT_EQ(Root->Name(), "Main");
  EXPECT_EQ(Root->Tag(), -3);
  ASSERT_NE(Root->One, nullptr);
  TThing* One = Root->One;
  EXPECT_EQ(One->Mode, smAuto);
  EXPECT_EQ(One->Modes, (TStreamModes{smOff, smAuto}));
  EXPECT_TRUE(One->Enabled);
  EXPECT_DOUBLE_EQ(One->Ratio, 1.5);
  ASSERT_EQ(One->Ranges()->Count(), 2);
  EXPECT_EQ(static_cast<TStreamItem*>(One->Ranges()->Items(0))->Min, 1);
  // The second item states only Max, so Min must still be the constructor's 0 and not the 1 read
  // for the item before it.
  EXPECT_EQ(static_cast<TStreamItem*>(One->Ranges()->Items(1))->Min, 0);
  EXPECT_EQ(static_cast<TStreamItem*>(One->Ranges()->Items(1))->Max, 7);
  // Emptied so that the next comparison holds nothing but the event's own entry.
  SLog.clear();
  ASSERT_TRUE(One->OnFire.Assigned());
  One->OnFire(One);
  EXPECT_EQ(Joined(), "fired by One");
  // The nested controller belongs to the viewer, not to the root.
  TComponent* Two = Root->FindComponent("Two");
  EXPECT_EQ(Root->FindComponent("Controller1"), nullptr);
  EXPECT_NE(Two->FindComponent("Controller1"), nullptr);
  EXPECT_EQ(Root->Spare, nullptr);  // a field binds its own owner's components only
  // Both state flags must be cleared once the read is over, on the root as well as on its
  // components.
  EXPECT_FALSE(Root->ComponentState().Contains(csLoading));
  EXPECT_FALSE(One->ComponentState().Contains(csReading));
}

TEST_F(Reader, IsReentrant) {
  ReadComponentText(Root,
                    "object Outer: TRoot\n"
                    "  object N: TNester\n"
                    "    Size = 1\n"
                    "  end\n"
                    "  object After: TThing\n"
                    "    Buddy = N\n"
                    "  end\n"
                    "end\n",
                    "OUTER");
  ASSERT_NE(LastInner, nullptr);
  // After.Buddy=N is resolved in the outer read although a whole inner read, with references of
  // its own, took place in between.
  EXPECT_EQ(Joined(),
            "parent Inner | name A | parent Inner | name B | A.Buddy=B | loaded root | loaded A done | loaded B done | "
            "parent Outer | name N | N.Size=1 | parent Outer | name After | After.Buddy=N | "
            "loaded root | loaded N done | loaded After done");
  EXPECT_EQ(LastInner->ComponentCount(), 2);
  // Its two things count in Alive, so without this the check in TearDown would find 2.
  FreeAndNil(LastInner);
}

// An empty bitmap is written as its class and a size of 0, with no file.
TEST_F(Reader, PictureDataOfAnEmptyBitmapGivesAnEmptyBitmap) {
  ReadComponentText(Root,
                    "object Main: TRoot\n"
                    "  object One: TThing\n"
                    "    Picture.Data = {07544269746D617000000000}\n"
                    "  end\n"
                    "end\n",
                    "TESTRES");
  // The cast gives null both for a missing graphic and for one of another class, and the assertion
  // stops the test before B is used.
  TBitmap* B = dynamic_cast<TBitmap*>(Root->One->Picture()->Graphic());
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(B->Empty());
}

// A bitmap whose header gives a size that runs past the data (the size plus the colour table
// wraps around to a small offset) is no bitmap.
TEST_F(Reader, PictureDataWithAHeaderSizePastTheDataIsARefusedBitmap) {
  std::vector<unsigned char> Bytes = {7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
  // Appends the N low bytes of V, lowest first, as bitmap headers store numbers: Put(8, 2) adds 08
  // 00.
  auto Put = [&](unsigned long V, int N) {
    for (int I = 0; I < N; ++I) Bytes.push_back(static_cast<unsigned char>(V >> (8 * I)));
  };
  // The sum that wraps is 14 for the file header, 0xFFFFFFF0 (that is, -16 in 32 bits) and 256
  // colours of 4 bytes: 14 - 16 + 1024 = 1022, the same as 14 + 1008. A check made after wrapping
  // would find the offset plausible.
  const unsigned long PixelsAt = 14 + 1008;  // where the wrapped header would end
  // The shift binds before the or, so B is the low byte and is written first.
  Put('B' | 'M' << 8, 2);
  Put(PixelsAt + 4, 4);
  Put(0, 4);
  Put(PixelsAt, 4);
  Put(0xFFFFFFF0ul, 4);  // biSize
  Put(1, 4);             // 1 by 1
  Put(1, 4);
  Put(1, 2);             // planes
  Put(8, 2);             // 8 bits: 256 colours
  // Pads with zeros to the 8 bytes of class name, the 1022 bytes before the pixels and one row of
  // 4 bytes, so the data is as long as its header claims and only the header size is wrong.
  Bytes.resize(8 + PixelsAt + 4, 0);
  String Hex;
  // Two digits for every byte, leading zero included, because an odd number of digits is refused.
  for (unsigned char B : Bytes) Hex += Format("%02X", B);
  try {
    ReadComponentText(Root,
                      "object Main: TRoot\n  object One: TThing\n    Picture.Data = {" + Hex +
                          "}\n  end\nend\n",
                      "TESTRES");
    ADD_FAILURE() << "read as a bitmap";
  } catch (EReadError& E) {
    EXPECT_NE(E.Message.find("line 3, property One.Picture.Data: Invalid picture data"),
              String::npos)
        << E.Message;
  }
}

// A 5 by 3 24-bit bitmap file, as a Picture.Data holds it, without its last pixel row.
#define CutBitmapData \
  "      07544269746D6170424D66000000000000003600000028000000050000000300\n" \
  "      0000010018000000000030000000130B0000130B0000000000000000000000FF\n" \
  "      FF908070908070908070FF000000605040605040605040605040605040000000\n"

struct BadCase {
  const char* Name;
  const char* Body;  // between a valid first object and the root's end
  // All three parts must occur in the message; the resource name is checked separately for every
  // case.
  const char* Expected[3];
};

TEST_F(Reader, MalformedResourcesRaiseOneClearErrorAndLeaveNothing) {
  const BadCase Cases[] = {
      {"unknown class", "  object X: TNoSuch\n  end\n",
       {"line 5", "object X: TNoSuch", "Class TNoSuch not found"}},
      {"unknown property", "  object X: TThing\n    Sizee = 1\n  end\n",
       {"line 6", "property X.Sizee", "Property Sizee does not exist"}},
      {"wrong kind", "  object X: TThing\n    Size = 'ten'\n  end\n",
       {"line 6", "property X.Size", "Invalid property value"}},
      {"unknown identifier", "  object X: TThing\n    Mode = smNever\n  end\n",
       {"line 6", "property X.Mode", "Invalid property value"}},
      {"unknown set member", "  object X: TThing\n    Modes = [smOn, smBad]\n  end\n",
       {"line 6", "property X.Modes", "smBad"}},
      {"setter raises", "  object X: TThing\n    Size = -1\n  end\n",
       {"line 6", "property X.Size", "negative size"}},
      {"unknown method", "  object X: TThing\n    OnFire = Missing\n  end\n",
       {"line 6", "property X.OnFire", "Method Missing not found"}},
      {"unresolved reference", "  object X: TThing\n    Buddy = Glob.Nobody\n  end\n",
       {"line 6", "property X.Buddy", "Unresolved component reference 'Glob.Nobody'"}},
      {"duplicate name", "  object First: TThing\n  end\n",
       {"line 5", "object First: TThing", "A component named First already exists"}},
      {"missing equals", "  object X: TThing\n    Size 1\n  end\n",
       {"line 6", "property X.Size", "'=' expected"}},
      {"missing end", "  object X: TThing\n    Size = 1\n",
       {"line 8", "object Main: TRoot", "'end' expected"}},
      {"extra end", "  end\n", {"line 6", "object Main: TRoot", "End of text expected"}},
      {"unterminated string", "  object X: TThing\n    Caption = 'abc\n  end\n",
       {"line 6", "Unterminated string", "TESTRES"}},
      {"char of two", "  object X: TThing\n    Mark = 'ab'\n  end\n",
       {"line 6", "property X.Mark", "Invalid property value"}},
      {"empty char", "  object X: TThing\n    Mark = ''\n  end\n",
       {"line 6", "property X.Mark", "Invalid property value"}},
      {"charset beyond a byte", "  object X: TThing\n    Charset = 300\n  end\n",
       {"line 6", "property X.Charset", "Invalid property value"}},
      {"negative charset", "  object X: TThing\n    Charset = -1\n  end\n",
       {"line 6", "property X.Charset", "Invalid property value"}},
      {"data not binary", "  object X: TThing\n    Picture.Data = 'BM'\n  end\n",
       {"line 6", "property X.Picture.Data", "Invalid property value"}},
      {"binary not hexadecimal",
       "  object X: TThing\n    Picture.Data = {\n      0754\n      42ZZ}\n  end\n",
       {"line 8", "property X.Picture.Data", "Invalid binary value: 'Z'"}},
      {"binary of odd length", "  object X: TThing\n    Picture.Data = {075}\n  end\n",
       {"line 6", "property X.Picture.Data", "odd number of digits"}},
      {"binary unterminated", "  object X: TThing\n    Picture.Data = {0754\n  end\n",
       {"line 6", "property X.Picture.Data", "'}' expected"}},
      {"no graphic class", "  object X: TThing\n    Picture.Data = {00}\n  end\n",
       {"line 6", "property X.Picture.Data", "no graphic class name"}},
      {"graphic class cut", "  object X: TThing\n    Picture.Data = {07544269}\n  end\n",
       {"line 6", "property X.Picture.Data", "no graphic class name"}},
      {"graphic class not a bitmap",
       "  object X: TThing\n    Picture.Data = {055449636F6E0000}\n  end\n",
       {"line 6", "property X.Picture.Data", "unsupported graphic class TIcon"}},
      {"bitmap data not a bitmap",
       "  object X: TThing\n    Picture.Data = {07544269746D617000112233}\n  end\n",
       {"line 6", "property X.Picture.Data", "not a bitmap"}},
      {"bitmap pixels cut",
       "  object X: TThing\n    Picture.Data = {\n" CutBitmapData "}\n  end\n",
       {"line 6", "property X.Picture.Data", "not a bitmap"}},
  };
  for (const BadCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new root for each case, so that nothing from one failed read can affect the next.
    TRoot* R = Create<TRoot>(nullptr);
    String Text = String("object Main: TRoot\n  object First: TThing\n    Size = 1\n  end\n") +
                  C.Body + "end\n";
    try {
      ReadComponentText(R, Text, "TESTRES");
      // Records the failure without leaving the function, so the checks below and the Free still
      // run.
      ADD_FAILURE() << "no error";
    } catch (EReadError& E) {
      EXPECT_NE(E.Message.find("TESTRES"), String::npos) << E.Message;
      for (const char* Part : C.Expected)
        EXPECT_NE(E.Message.find(Part), String::npos) << E.Message << " lacks " << Part;
    }
    // The object First was read without error, yet it has to go as well: a failed read leaves the
    // root empty. The root itself stays with the caller, who frees it.
    EXPECT_EQ(R->ComponentCount(), 0);
    EXPECT_EQ(Alive, 1);  // only the global module's Target
    EXPECT_FALSE(R->ComponentState().Contains(csLoading));
    R->Free();
  }
}

// Editors write a UTF-8 byte-order mark at the start of a text.
TEST_F(Reader, AByteOrderMarkAtTheStartIsSkipped) {
  // The escape \xBF ends at the letter o, which is no hexadecimal digit, so the mark and the word
  // can share one literal.
  ReadComponentText(Root, "\xEF\xBB\xBFobject Main: TRoot\n  object One: TThing\n    Size = 4\n"
                          "  end\nend\n", "TESTRES");
  ASSERT_NE(Root->One, nullptr);
  EXPECT_EQ(Root->One->Size(), 4);
  TRoot* R = Create<TRoot>(nullptr);
  try {
    ReadComponentText(R, "object Main: TRoot\n\xEF\xBB\xBF  end\n", "TESTRES");
    ADD_FAILURE() << "a mark inside the text was taken";
  } catch (EReadError& E) {
    EXPECT_NE(E.Message.find("line 2"), String::npos) << E.Message;
  }
  R->Free();
}

// Lists, collection items or objects nested Levels deep, object One counting as the first.
enum TNestKind { nkLists, nkItems, nkObjects };
const struct {
  const char* Name;
  TNestKind Kind;
} NestedKinds[] = {{"lists", nkLists}, {"collection items", nkItems}, {"objects", nkObjects}};

// The loop leaves out the levels written below: object One for all kinds, and for lists and items
// also the innermost or outermost one in Body. Lists with Levels = 4 get two pairs from the loop
// and one from Body, ((())), which makes 4 with One. Levels must be at least 2 for lists and
// items.
String NestedText(TNestKind Kind, int Levels) {
  String Open, Close;
  // Close can be built by appending because the closing text is the same at every level.
  for (int I = 0; I < Levels - (Kind == nkObjects ? 1 : 2); ++I) {
    switch (Kind) {
      case nkLists: Open += "("; Close += ")"; break;
      case nkItems: Open += "<item Min = "; Close += " end>"; break;
      case nkObjects: Open += "object N" + IntToStr(I) + ": TThing\n"; Close += "end\n"; break;
    }
  }
  String Body = Kind == nkLists   ? "    Lines.Strings = " + Open + "()" + Close + "\n"
                : Kind == nkItems ? "    Ranges = <item Min = " + Open + "1" + Close + " end>\n"
                                  : Open + Close;
  return "object Main: TRoot\n  object One: TThing\n" + Body + "  end\nend\n";
}

// Far deeper than any real form: the reader's error, at once, not the end of the stack.
TEST_F(Reader, DeepNestingIsRefusedWithTheReadersError) {
  for (const auto& K : NestedKinds) {
    // 257 is the first depth over the limit; 10000 shows that the refusal comes from counting and
    // not from running out of stack.
    for (int Levels : {257, 10000}) {
      SCOPED_TRACE(String(K.Name) + " " + IntToStr(Levels));
      TRoot* R = Create<TRoot>(nullptr);
      const DWORD Start = GetTickCount();
      try {
        ReadComponentText(R, NestedText(K.Kind, Levels), "TESTRES");
        ADD_FAILURE() << "read";
      } catch (EReadError& E) {
        EXPECT_NE(E.Message.find("TESTRES, line "), String::npos) << E.Message;
        EXPECT_NE(E.Message.find("Nested deeper than 256 levels"), String::npos) << E.Message;
      }
      // The unsigned difference stays right even if the tick counter wraps between the two calls.
      EXPECT_LT(GetTickCount() - Start, 2000u);
      EXPECT_EQ(R->ComponentCount(), 0);
      R->Free();
    }
  }
}

// The deepest nesting read needs a small part of the stack: a tenth of the program's 2 MB at
// most, measured on a thread whose stack is painted below the read beforehand (lists of lists
// and collections in an integer are refused as values, once read).
struct TThreadRead {
  String Text;
  String Error;
  // Stays -1 if the read throws, in which case Error holds the message.
  int Components = -1;
  long Used = -1;  // bytes of stack the read wrote to
};

// Fits in the thread's 1 MB and leaves 256 KB for everything above it. It is also well over the
// limit tested, so a read that used up all the painted part would still fail the test.
constexpr size_t PaintedStack = 768 * 1024;

// Fills the stack below the caller with a pattern; the pointer gives its lowest byte.
__attribute__((noinline)) unsigned char* PaintStack() {
  unsigned char* volatile Low = static_cast<unsigned char*>(__builtin_alloca(PaintedStack));
  std::memset(Low, 0xA5, PaintedStack);
  asm volatile("" : : "r"(Low) : "memory");  // the pattern is kept, though the block ends here
  return Low;
}

DWORD WINAPI ReadOnThread(LPVOID P) {
  TThreadRead* Run = static_cast<TThreadRead*>(P);
  // Painted before the root is created, so creating the root counts towards the use as well.
  unsigned char* Low = PaintStack();
  TRoot* R = Create<TRoot>(nullptr);
  // Errors are caught here because an exception must not leave the thread function.
  try {
    ReadComponentText(R, Run->Text, "TESTRES");
    Run->Components = R->ComponentCount();
  } catch (std::exception& E) {
    Run->Error = E.what();
  }
  R->Free();
  // The stack grows downwards, so the search starts at the lowest byte, and the first one that no
  // longer holds the pattern marks the deepest write. If that byte lies 100000 below the top of
  // the block, Used is 100000.
  const unsigned char* Q = Low;
  while (Q < Low + PaintedStack && *Q == 0xA5) ++Q;
  Run->Used = static_cast<long>(Low + PaintedStack - Q);
  return 0;
}

TEST_F(Reader, TheDeepestNestingReadTakesATenthOfTheStackAtMost) {
  for (const auto& K : NestedKinds) {
    SCOPED_TRACE(K.Name);
    TThreadRead Run{NestedText(K.Kind, 256), "", -1, -1};
    // The flag makes the size the reserved stack instead of the part committed at once.
    HANDLE T = CreateThread(nullptr, 1024 * 1024, &ReadOnThread, &Run,
                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(T, nullptr);
    // Waiting also keeps SLog and Alive, which have no lock, to one thread at a time.
    ASSERT_EQ(WaitForSingleObject(T, 20000), WAIT_OBJECT_0);
    CloseHandle(T);
    if (K.Kind == nkObjects) {
      EXPECT_EQ(Run.Error, "");
      // Object One and the 255 nested in it all belong to the root, since TThing does not make
      // itself the owner of its children.
      EXPECT_EQ(Run.Components, 256);
    } else {
      EXPECT_NE(Run.Error.find("Invalid property value"), String::npos) << Run.Error;
    }
    // Guards the measurement itself: 0 would mean that the read never touched the painted part.
    EXPECT_GT(Run.Used, 0);
    // The limit works out at 209715 bytes.
    EXPECT_LT(Run.Used, 2 * 1024 * 1024 / 10);
  }
}

// Resources of a class chain, read from the executable's RCDATA.
class TResThing : public TComponent {
  KIV_CLASS(TResThing)
public:
  explicit TResThing(TComponent* AOwner) : TComponent(AOwner) {}
  int Size = 0;
};
KIV_BEGIN_CLASS(TResThing, TComponent)
  KIV_PROP(Size, Size, Size)
KIV_END_CLASS

class TResBaseRoot : public TComponent {
  KIV_CLASS(TResBaseRoot)
public:
  explicit TResBaseRoot(TComponent* AOwner) : TComponent(AOwner) {}
  // Declared in the ancestor and bound while a TResRoot is read, so published fields are looked up
  // through the ancestors too.
  TResThing* First = nullptr;
};
KIV_BEGIN_CLASS(TResBaseRoot, TComponent)
  KIV_FIELD(First)
KIV_END_CLASS

class TResRoot : public TResBaseRoot {
  KIV_CLASS(TResRoot)
public:
  explicit TResRoot(TComponent* AOwner) : TResBaseRoot(AOwner) {}
  String Caption;
};
KIV_BEGIN_CLASS(TResRoot, TResBaseRoot)
  KIV_PROP(Caption, Caption, Caption)
KIV_END_CLASS

TEST(Resources, ClassChainIsReadFromTheExecutable) {
  TResRoot* R = Create<TResRoot>(nullptr);
  // Reads the resources of the classes below TComponent, the ancestor's before the descendant's.
  // That order lets the descendant change First, which the ancestor's resource has created.
  ASSERT_TRUE(InitInheritedComponent(R, TComponent::StaticClass()));
  EXPECT_EQ(R->Name(), "ResRoot");
  EXPECT_EQ(R->Tag(), 5);
  EXPECT_EQ(R->Caption, "From 'resource'");
  ASSERT_EQ(R->ComponentCount(), 2);
  ASSERT_NE(R->First, nullptr);
  EXPECT_EQ(R->First->Size, 2);  // the descendant's value over the ancestor's
  EXPECT_EQ(static_cast<TResThing*>(R->FindComponent("Second"))->Size, 3);
  R->Free();

  TRoot* Plain = Create<TRoot>(nullptr);
  // No resource for the class is an ordinary result, reported as false, whereas asking for a
  // resource by name raises EResNotFound.
  EXPECT_FALSE(InitInheritedComponent(Plain, TComponent::StaticClass()));
  try {
    ReadComponentResource(Plain, "TNOSUCHFORM");
    ADD_FAILURE();
  } catch (EResNotFound& E) {
    EXPECT_EQ(E.Message, "Resource TNOSUCHFORM not found");
  }
  Plain->Free();
}

}  // namespace
