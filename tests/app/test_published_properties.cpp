// Every writable published property of every streamable class reads back from a form resource
// that sets it in the text form's own syntax; a read-only one is refused with a clear error and
// leaves the root as it was. The resources are generated from the classes' property lists, so
// a property added to any class is covered without a new case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "active.h"
#include "config.h"
#include "extctrls.h"
#include "forms.h"
#include "kivcontrol.h"
#include "kivlib_controls.h"
#include "kivmonitor.h"
#include "main.h"
#include "saver.h"
#include "stream.h"

namespace {

// One published method per event signature the classes use, so that every event can be bound.
#define PROPS_HANDLERS                                                                      \
  void NotifyHandler(TObject*) {}                                                          \
  void MouseHandler(TObject*, TMouseButton, TShiftState, int, int) {}                      \
  void MouseMoveHandler(TObject*, TShiftState, int, int) {}                                \
  void KeyHandler(TObject*, WORD&, TShiftState) {}                                         \
  void KeyPressHandler(TObject*, char&) {}                                                 \
  void DragOverHandler(TObject*, TObject*, int, int, TDragState, bool&) {}                 \
  void DragDropHandler(TObject*, TObject*, int, int) {}                                    \
  void StartDragHandler(TObject*, TDragObject*&) {}                                        \
  void EndDragHandler(TObject*, TObject*, int, int) {}                                     \
  void CloseHandler(TObject*, TCloseAction&) {}                                            \
  void CloseQueryHandler(TObject*, bool&) {}                                               \
  void DrawItemHandler(TWinControl*, int, TRect, TOwnerDrawState) {}                       \
  void MeasureItemHandler(TWinControl*, int, int&) {}                                      \
  void UDClickHandler(TObject*, TUDBtnType) {}                                             \
  void ValueNotifyHandler(TObject*, TValueNotifications) {}                                \
  void ValidateOrChangeHandler(TObject*, String&, bool&) {}

#define PROPS_HANDLER_TABLE                                                                 \
  KIV_METHOD(NotifyHandler)                                                                \
  KIV_METHOD(MouseHandler)                                                                 \
  KIV_METHOD(MouseMoveHandler)                                                             \
  KIV_METHOD(KeyHandler)                                                                   \
  KIV_METHOD(KeyPressHandler)                                                              \
  KIV_METHOD(DragOverHandler)                                                              \
  KIV_METHOD(DragDropHandler)                                                              \
  KIV_METHOD(StartDragHandler)                                                             \
  KIV_METHOD(EndDragHandler)                                                               \
  KIV_METHOD(CloseHandler)                                                                 \
  KIV_METHOD(CloseQueryHandler)                                                            \
  KIV_METHOD(DrawItemHandler)                                                              \
  KIV_METHOD(MeasureItemHandler)                                                           \
  KIV_METHOD(UDClickHandler)                                                               \
  KIV_METHOD(ValueNotifyHandler)                                                           \
  KIV_METHOD(ValidateOrChangeHandler)

class TPropsForm : public TForm {
  KIV_CLASS(TPropsForm)
public:
  explicit TPropsForm(TComponent* AOwner) : TForm(AOwner) {}
  TPropsForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  PROPS_HANDLERS
};
KIV_BEGIN_CLASS(TPropsForm, TForm)
  PROPS_HANDLER_TABLE
KIV_END_CLASS

class TPropsModule : public TDataModule {
  KIV_CLASS(TPropsModule)
public:
  explicit TPropsModule(TComponent* AOwner) : TDataModule(AOwner) {}
  TPropsModule(TComponent* AOwner, int Dummy) : TDataModule(AOwner, Dummy) {}
  PROPS_HANDLERS
};
KIV_BEGIN_CLASS(TPropsModule, TDataModule)
  PROPS_HANDLER_TABLE
KIV_END_CLASS

template <class T> TComponent* NewRoot(bool Designing) {
  T* R = CreateNew<T>(nullptr);
  if (Designing) R->SetDesigning(true);
  R->SetName("PropsRoot");
  return R;
}

// The components a resource creates inside a root. A class whose construction starts the
// saver's run is read in a root in design state, as a designer reads it.
struct TChildClass {
  const TMetaClass* Cls;
  bool Designing;
};

std::vector<TChildClass> ChildClasses() {
  return {
      // the layer
      {TLabel::StaticClass(), false}, {TEdit::StaticClass(), false},
      {TMemo::StaticClass(), false}, {TButton::StaticClass(), false},
      {TCheckBox::StaticClass(), false}, {TRadioButton::StaticClass(), false},
      {TListBox::StaticClass(), false}, {TComboBox::StaticClass(), false},
      {TGroupBox::StaticClass(), false}, {TPanel::StaticClass(), false},
      {TTimer::StaticClass(), false}, {TTrackBar::StaticClass(), false},
      {TUpDown::StaticClass(), false}, {TPageControl::StaticClass(), false},
      {TTabSheet::StaticClass(), false}, {TPopupMenu::StaticClass(), false},
      {TMenuItem::StaticClass(), false},
      // the saver library
      {TKivControl::StaticClass(), true}, {TKivMonitor::StaticClass(), false},
      {TKivPreview::StaticClass(), false},
      // the values
      {TKivVBoolean::StaticClass(), false}, {TKivVColor::StaticClass(), false},
      {TKivVString::StaticClass(), false}, {TKivVInteger::StaticClass(), false},
      {TKivVIndex::StaticClass(), false}, {TKivVDouble::StaticClass(), false},
      {TKivVFont::StaticClass(), false}, {TKivVStringList::StaticClass(), false},
      {TKivVFileList::StaticClass(), false}, {TKivVScreenMode::StaticClass(), false},
      {TKivVSysCorners::StaticClass(), false}, {TKivVSysDisableActiveConfig::StaticClass(), false},
      {TKivVSysMouseThreshold::StaticClass(), false}, {TKivVSysMute::StaticClass(), false},
      {TKivVSysPasswordDelay::StaticClass(), false}, {TKivVSysUsePassword::StaticClass(), false},
      {TKivValueController::StaticClass(), false},
      // the dialog controls
      {TKivCheckBox::StaticClass(), false}, {TKivRadioButton::StaticClass(), false},
      {TKivCorners::StaticClass(), false}, {TKivEdit::StaticClass(), false},
      {TKivUpDown::StaticClass(), false}, {TKivComboBox::StaticClass(), false},
      {TKivListBox::StaticClass(), false}, {TKivTrackBar::StaticClass(), false},
      {TNotifyRadioButton::StaticClass(), false}, {TNotifyCorners::StaticClass(), false},
      {TNotifyEdit::StaticClass(), false}, {TNotifyComboBox::StaticClass(), false},
      {TNotifyListBox::StaticClass(), false}, {TNotifyTrackBar::StaticClass(), false},
      // their controllers
      {TKivCheckBoxBooleanController::StaticClass(), false},
      {TKivRadioButtonBooleanController::StaticClass(), false},
      {TKivRadioButtonIndexController::StaticClass(), false},
      {TKivCornersStringController::StaticClass(), false},
      {TKivEditColorController::StaticClass(), false},
      {TKivEditIntegerController::StaticClass(), false},
      {TKivEditIntegerMagnitudeController::StaticClass(), false},
      {TKivEditStringController::StaticClass(), false},
      {TKivEditDoubleController::StaticClass(), false},
      {TKivListBoxBooleanController::StaticClass(), false},
      {TKivListBoxColorController::StaticClass(), false},
      {TKivListBoxIndexController::StaticClass(), false},
      {TKivListBoxIntegerController::StaticClass(), false},
      {TKivListBoxRGBColorController::StaticClass(), false},
      {TKivListBoxTwoUnitsController::StaticClass(), false},
      {TKivListBoxDoubleController::StaticClass(), false},
      {TKivListBoxScreenModeController::StaticClass(), false},
      {TKivListBoxStringsController::StaticClass(), false},
      {TKivTextHotServicesController::StaticClass(), false},
      {TKivTextIndexController::StaticClass(), false},
      {TKivTextIntegerController::StaticClass(), false},
      {TKivTextIntegerRangeController::StaticClass(), false},
      {TKivTextStringController::StaticClass(), false},
      {TKivTextDoubleController::StaticClass(), false},
      {TKivTextDoubleRangeController::StaticClass(), false},
      {TKivTextScreenModeController::StaticClass(), false},
      {TKivTrackBarColorController::StaticClass(), false},
      {TKivTrackBarIndexController::StaticClass(), false},
      {TKivTrackBarIntegerController::StaticClass(), false},
      {TKivTrackBarDoubleController::StaticClass(), false},
      {TKivTrackBarScreenModeController::StaticClass(), false},
  };
}

// Root classes: a resource sets their properties on the root itself. The saver library's
// forms publish no properties beyond the form's.
struct TRootClass {
  const TMetaClass* Cls;
  TComponent* (*Create)(bool Designing);
};

std::vector<TRootClass> RootClasses() {
  return {{TForm::StaticClass(), &NewRoot<TPropsForm>},
          {TDataModule::StaticClass(), &NewRoot<TPropsModule>}};
}

// ---------------------------------------------------------------------------------------------
// The value a row sets and how it is checked.

struct TExpect {
  // kRefused: the value does not fit the property; the read fails naming it.
  enum TKind { kOrd, kStr, kFloat, kMethod, kRef, kLines, kEmptyBitmap, kRefused } Kind = kOrd;
  long long Ord = 0;
  String Str;  // string, method name, or the referenced component's name
  double Float = 0;
  std::vector<String> List;
};

struct TCase {
  String Text;  // the value as the text form writes it
  TExpect Want;
  String Kind;  // what the row shows, for the trace
};

// A step from an object to the one whose property a row sets: a property, or a collection's
// first item.
struct TStep {
  String Prop;  // empty: item 0 of the collection
};

struct TRow {
  const TMetaClass* Cls = nullptr;  // the subject's class
  bool IsRoot = false;
  bool Designing = false;
  String Path;     // dotted property path as written, for the trace
  String Assign;   // the property line(s) of the subject
  std::vector<TStep> Steps;
  String Prop;     // the property on the last object
  TCase Case;
  bool ReadOnly = false;    // the read must fail with a clear error
  // Where the referenced component lives.
  enum TPlace { pLocal, pInside, pOtherModule } Place = pLocal;
  const TMetaClass* TargetCls = nullptr;
};

std::set<String> Gathered;

String Quote(const String& S) {
  String R = "'";
  for (char C : S) R += C == '\'' ? String("''") : String(1, C);
  return R + "'";
}

bool IsColor(const TPropInfo* P) { return P->TypeInfo == ColorTypeInfo(); }
bool IsCharset(const TPropInfo* P) { return P->TypeInfo == CharsetTypeInfo(); }
bool IsChar(const TPropInfo* P) { return P->TypeInfo == TTypeInfoOf<char>::Get(); }

int ColorOf(const char* Ident) {
  int V = 0;
  EXPECT_TRUE(ColorTypeInfo()->IdentToInt(Ident, V)) << Ident;
  return V;
}

TExpect Refused() {
  TExpect E;
  E.Kind = TExpect::kRefused;
  return E;
}

TExpect OrdOf(long long V) {
  TExpect E;
  E.Kind = TExpect::kOrd;
  E.Ord = V;
  return E;
}

// The cases of a scalar property, given its value on a fresh object.
std::vector<TCase> ScalarCases(const TPropInfo* P, TObject* Fresh, TComponent* HandlerRoot) {
  std::vector<TCase> C;
  switch (P->Kind) {
    case tkBool:
      C.push_back({"True", OrdOf(1), "boolean"});
      C.push_back({"False", OrdOf(0), "boolean"});
      break;
    case tkEnumeration:
      for (const TIdentEntry& E : P->TypeInfo->Idents)
        C.push_back({E.Name, OrdOf(E.Value), "enumeration"});
      break;
    case tkSet: {
      // Each element alone, all of them, and none.
      unsigned long Bits = 0;
      String Text;
      for (const TIdentEntry& E : P->TypeInfo->Idents) {
        C.push_back({"[" + E.Name + "]", OrdOf(1ul << E.Value), "set"});
        Bits |= 1ul << E.Value;
        Text += (Text.empty() ? "" : ", ") + E.Name;
      }
      C.push_back({"[" + Text + "]", OrdOf(Bits), "set"});
      C.push_back({"[]", OrdOf(0), "empty set"});
      break;
    }
    case tkInteger:
      if (IsColor(P)) {
        C.push_back({"clRed", OrdOf(ColorOf("clRed")), "colour by name"});
        C.push_back({"clBtnFace", OrdOf(ColorOf("clBtnFace")), "system colour"});
        C.push_back({"$00FF8040", OrdOf(0x00FF8040), "colour by number"});
      } else if (IsChar(P)) {
        C.push_back({"'*'", OrdOf('*'), "char"});
        C.push_back({"#35", OrdOf('#'), "char code"});
        C.push_back({"256", Refused(), "char out of range"});
        C.push_back({"''''", OrdOf(39), "char"});
      } else if (P->TypeInfo && !P->TypeInfo->Idents.empty()) {
        for (const TIdentEntry& E : P->TypeInfo->Idents)
          C.push_back({E.Name, OrdOf(E.Value), IsCharset(P) ? "charset" : "identifier"});
        C.push_back({IntToStr(P->TypeInfo->Idents.back().Value),
                     OrdOf(P->TypeInfo->Idents.back().Value), "number"});
      } else {
        long long Def = P->GetOrdFn(Fresh);
        C.push_back({Def == 7 ? "8" : "7", OrdOf(Def == 7 ? 8 : 7), "integer"});
        C.push_back({"-3", OrdOf(-3), "negative integer"});
        C.push_back({"$FF", OrdOf(255), "hexadecimal integer"});
        C.push_back({"4294967296", Refused(), "integer out of range"});
        C.push_back({"-2147483649", Refused(), "integer out of range"});
      }
      break;
    case tkString: {
      TExpect E;
      E.Kind = TExpect::kStr;
      if (SameText(P->Name, "Name")) {
        E.Str = "Renamed";
        C.push_back({"'Renamed'", E, "string"});
      } else {
        E.Str = "It's #1\tof\r\nmany";
        C.push_back({"'It''s #1'#9'of'#13#10 +\n      'many'", E, "string"});
        E.Str = "";
        C.push_back({"''", E, "empty string"});
      }
      break;
    }
    case tkFloat: {
      TExpect E;
      E.Kind = TExpect::kFloat;
      E.Float = 2.5;
      C.push_back({"2.5", E, "double"});
      E.Float = -125;
      C.push_back({"-1.25E2", E, "double with exponent"});
      E.Float = 1000;
      C.push_back({"1E3", E, "double with exponent"});
      C.push_back({"1E999", Refused(), "double out of range"});
      break;
    }
    case tkMethod:
      for (const TMethodEntry& M : HandlerRoot->ClassType()->OwnMethods())
        if (*M.Signature == *P->MethodSignature) {
          TExpect E;
          E.Kind = TExpect::kMethod;
          E.Str = M.Name;
          C.push_back({M.Name, E, "event"});
        }
      EXPECT_FALSE(C.empty()) << P->Name.c_str() << ": no handler of its signature in the fixture";
      break;
    default:
      break;
  }
  return C;
}

// Writable properties that take a value and ignore it: a resource that sets them reads
// without an error and leaves them unset.
bool IsNominal(const TMetaClass* Cls, const String& Prop) {
  static const struct {
    const char* Class;
    const char* Prop;
  } Nominal[] = {{"TKivListBoxCustomUnitsController", "Value"}};
  for (const TMetaClass* M = Cls; M; M = M->ClassParent())
    for (const auto& N : Nominal)
      if (M->ClassName() == N.Class && Prop == N.Prop) return true;
  return false;
}

struct TGenerator {
  std::vector<TChildClass> Children;
  TComponent* HandlerRoot;
  std::vector<TRow>* Rows;
  bool ChildOwned = false;  // the subject owns the objects read inside it

  // The creatable component classes that a reference property of class PropCls accepts,
  // its own class first, then the nearest descendants.
  std::vector<const TMetaClass*> Targets(const TMetaClass* PropCls) const {
    std::vector<std::pair<int, const TMetaClass*>> Found;
    for (const TChildClass& C : Children) {
      if (C.Designing || !C.Cls->InheritsFrom(PropCls)) continue;
      int Depth = 0;
      for (const TMetaClass* M = C.Cls; M != PropCls; M = M->ClassParent()) ++Depth;
      Found.push_back({Depth, C.Cls});
    }
    std::stable_sort(Found.begin(), Found.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    std::vector<const TMetaClass*> R;
    for (const auto& F : Found) R.push_back(F.second);
    return R;
  }

  // Rows for every property of Obj. Wrap turns "Path = value" into the subject's lines.
  void Walk(const TRow& Base, TObject* Obj, const String& Prefix,
            const std::function<String(const String&)>& Wrap, std::vector<TStep> Steps,
            int Depth) {
    for (const TPropInfo* P : Obj->ClassType()->GetPropList()) {
      String Path = Prefix + P->Name;
      TRow R = Base;
      R.Path = Path;
      R.Steps = Steps;
      R.Prop = P->Name;
      if (P->Kind == tkClass && P->ObjKind == okPersistent) {
        TObject* Nested = P->GetObjFn(Obj);
        Gathered.insert(P->PropClass()->ClassName());
        // A resource sets a nested persistent through the object its getter gives.
        EXPECT_NE(Nested, nullptr) << Base.Cls->ClassName() << "." << Path << " is nil";
        if (Nested && Depth < 3) {
          std::vector<TStep> S = Steps;
          S.push_back({P->Name});
          if (dynamic_cast<TPicture*>(Nested)) {
            TRow D = R;
            D.Path = Path + ".Data";
            D.Steps = S;
            D.Prop = "Data";
            D.Case = {"{\n  07544269746D617000000000}", TExpect{}, "binary"};
            D.Case.Want.Kind = TExpect::kEmptyBitmap;
            D.Assign = Wrap(D.Path + " = " + D.Case.Text);
            Rows->push_back(D);
          }
          Walk(Base, Nested, Path + ".", Wrap, S, Depth + 1);
        }
        continue;
      }
      if (P->Kind == tkClass && P->ObjKind == okStrings) {
        R.Path = Path + ".Strings";
        R.Case.Text = "(\n  'one'\n  'it''s'\n  #65'b'\n  'con' +\n  'tinued')";
        R.Case.Want.Kind = TExpect::kLines;
        R.Case.Want.List = {"one", "it's", "Ab", "continued"};
        R.Case.Kind = "string list";
        R.Assign = Wrap(R.Path + " = " + R.Case.Text);
        Rows->push_back(R);
        continue;
      }
      if (P->Kind == tkClass && P->ObjKind == okCollection) {
        auto* Coll = dynamic_cast<TCollection*>(P->GetObjFn(Obj));
        if (!Coll || !Coll->ItemClass() || !Coll->ItemClass()->CanCreateItem()) {
          ADD_FAILURE() << Base.Cls->ClassName() << "." << Path << " gives no items";
          continue;
        }
        Gathered.insert(Coll->ItemClass()->ClassName());
        TCollectionItem* Item = Coll->ItemClass()->CreateItem(nullptr);
        std::vector<TStep> S = Steps;
        S.push_back({P->Name});
        S.push_back({""});
        auto ItemWrap = [Wrap, Path](const String& Inner) {
          return Wrap(Path + " = <\n    item\n      " + Inner + "\n    end>");
        };
        Walk(Base, Item, "", ItemWrap, S, Depth + 1);
        Item->Free();
        continue;
      }
      if (P->Kind == tkClass && P->ObjKind == okComponent) {
        if (!P->IsWritable()) {
          R.ReadOnly = true;
          R.Case = {"nil", TExpect{}, "reference"};
          R.Assign = Wrap(Path + " = nil");
          Rows->push_back(R);
          continue;
        }
        R.Case = {"nil", TExpect{}, "nil reference"};
        R.Case.Want.Kind = TExpect::kRef;
        R.Assign = Wrap(Path + " = nil");
        Rows->push_back(R);
        bool Nominal = IsNominal(Base.Cls, P->Name);
        // The target beside the subject, inside it (a page of a page control), or in another
        // module; for each, the candidate classes nearest the property's class first.
        for (TRow::TPlace Place : {TRow::pLocal, TRow::pInside, TRow::pOtherModule}) {
          if (Place == TRow::pInside && Base.IsRoot) continue;
          for (const TMetaClass* T : Targets(P->PropClass())) {
            R.TargetCls = T;
            R.Place = Place;
            R.Case.Want.Kind = TExpect::kRef;
            R.Case.Want.Str = Nominal ? "" : "Target";
            R.Case.Kind = String(Place == TRow::pOtherModule ? "reference into another module"
                                 : Place == TRow::pInside    ? "reference inside"
                                                             : "reference") +
                          " to a " + T->ClassName();
            R.Case.Text = Place == TRow::pOtherModule          ? "OtherModule.Target"
                          : Place == TRow::pInside && ChildOwned ? "Subject.Target"
                                                                 : "Target";
            R.Assign = Wrap(Path + " = " + R.Case.Text);
            Rows->push_back(R);
          }
        }
        continue;
      }
      std::vector<TCase> Cases = ScalarCases(P, Obj, HandlerRoot);
      if (!P->IsWritable()) {
        R.ReadOnly = true;
        R.Case = Cases.empty() ? TCase{"0", TExpect{}, "read-only"} : Cases.front();
        R.Assign = Wrap(Path + " = " + R.Case.Text);
        Rows->push_back(R);
        continue;
      }
      for (const TCase& C : Cases) {
        R.Case = C;
        R.Assign = Wrap(Path + " = " + C.Text);
        Rows->push_back(R);
      }
    }
  }
};


std::vector<TRow> BuildRows() {
  std::vector<TRow> Rows;
  TComponent* Handlers = NewRoot<TPropsForm>(false);
  TGenerator G{ChildClasses(), Handlers, &Rows};
  auto Plain = [](const String& S) { return S; };
  for (const TChildClass& C : G.Children) {
    TComponent* Holder = NewRoot<TPropsForm>(C.Designing);
    TComponent* Scratch = C.Cls->Create(Holder);
    TRow Base;
    Base.Cls = C.Cls;
    Base.Designing = C.Designing;
    G.ChildOwned = Scratch->GetChildOwner() != nullptr;
    G.Walk(Base, Scratch, "", Plain, {}, 0);
    Holder->Free();
  }
  for (const TRootClass& C : RootClasses()) {
    TComponent* Scratch = C.Create(false);
    TRow Base;
    Base.Cls = C.Cls;
    Base.IsRoot = true;
    G.ChildOwned = false;
    G.Walk(Base, Scratch, "", Plain, {}, 0);
    Scratch->Free();
  }
  Handlers->Free();
  return Rows;
}

const std::vector<TRow>& Rows() {
  static const std::vector<TRow> R = BuildRows();
  return R;
}

bool Starts(const String& S, const char* Prefix) { return S.rfind(Prefix, 0) == 0; }

String Describe(const TRow& R) {
  return R.Cls->ClassName() + "." + R.Path + " (" + R.Case.Kind + ") = " + R.Case.Text;
}

// The component the reader builds from a row, and its cleanup.
class TRowRead {
public:
  explicit TRowRead(const TRow& R) : FRow(R) {
    // Classes the program finds through its forms' published fields are registered for the
    // read, as the reader finds no field of theirs in this root.
    for (const TMetaClass* C : {R.IsRoot ? nullptr : R.Cls, R.TargetCls})
      if (C && !GetClass(C->ClassName())) {
        RegisterClass(C);
        FRegistered.push_back(C);
      }
    const TMetaClass* RootCls = R.IsRoot ? R.Cls : TForm::StaticClass();
    for (const TRootClass& C : RootClasses())
      if (C.Cls == RootCls) FRoot = C.Create(R.Designing);
    if (R.Place == TRow::pOtherModule && R.TargetCls) {
      // A data module of its own, found the way every other module is.
      FModule = CreateNew<TDataModule>(nullptr);
      FModule->SetName("OtherModule");
      TComponent* T = R.TargetCls->Create(FModule);
      T->SetName("Target");
    }
  }
  ~TRowRead() {
    if (FRoot) FRoot->Free();
    if (FModule) FModule->Free();
    for (const TMetaClass* C : FRegistered) UnRegisterClass(C);
  }

  String Text() const {
    String Target =
        FRow.TargetCls ? "object Target: " + FRow.TargetCls->ClassName() + "\n  end\n" : "";
    String Beside = FRow.Place == TRow::pLocal ? Target : "";
    String Inside = FRow.Place == TRow::pInside ? "    " + Target : "";
    String Root = "object PropsRoot: " + FRoot->ClassName() + "\n";
    if (FRow.IsRoot) return Root + "  " + FRow.Assign + "\n  " + Beside + "end\n";
    return Root + "  " + Beside + "  object Subject: " + FRow.Cls->ClassName() + "\n    " +
           FRow.Assign + "\n" + Inside + "  end\nend\n";
  }
  void Read() { ReadComponentText(FRoot, Text(), "PROPS"); }

  // Builds what the row's resource describes in code, the value set through the property's
  // setter: what the setter itself makes of the value.
  void SetDirectly() {
    TComponent* Subject = FRoot;
    std::vector<TComponent*> Made{FRoot};
    if (FRow.TargetCls && FRow.Place == TRow::pLocal)
      Made.push_back(Make(FRow.TargetCls, "Target", FRoot, FRoot));
    if (!FRow.IsRoot) {
      Subject = Make(FRow.Cls, "Subject", FRoot, FRoot);
      Made.push_back(Subject);
    }
    if (FRow.TargetCls && FRow.Place == TRow::pInside) {
      TComponent* Owner = Subject->GetChildOwner();
      Made.push_back(
          Make(FRow.TargetCls, "Target", Owner ? Owner : FRoot, Subject->GetChildParent()));
    }
    for (TComponent* C : Made) C->SetComponentStateFlag(csLoading, true);
    TObject* Obj = Subject;
    for (const TStep& S : FRow.Steps) {
      if (S.Prop.empty()) {
        auto* C = dynamic_cast<TCollection*>(Obj);
        C->Clear();
        Obj = C->Add();
      } else {
        Obj = GetPropInfo(Obj, S.Prop)->GetObjFn(Obj);
      }
    }
    const TExpect& W = FRow.Case.Want;
    const TPropInfo* P = GetPropInfo(Obj, FRow.Prop);
    switch (W.Kind) {
      case TExpect::kOrd: P->SetOrdFn(Obj, W.Ord); break;
      case TExpect::kStr: P->SetStrFn(Obj, W.Str); break;
      case TExpect::kFloat: P->SetFloatFn(Obj, W.Float); break;
      case TExpect::kMethod: P->SetMethodFn(Obj, MethodAddress(FRoot, W.Str)); break;
      case TExpect::kRef: P->SetObjFn(Obj, Target()); break;
      case TExpect::kLines: {
        auto* S = dynamic_cast<TStrings*>(P->GetObjFn(Obj));
        S->Clear();
        for (const String& L : W.List) S->Add(L);
        break;
      }
      default: break;
    }
    // What the reader does once the root is read: a form scales itself there.
    FRoot->ResourceRead();
    for (TComponent* C : Made) C->Loaded();
    for (TComponent* C : Made) C->SetComponentStateFlag(csLoading, false);
  }

  TComponent* Root() const { return FRoot; }
  TComponent* Subject() const {
    if (FRow.IsRoot) return FRoot;
    TComponent* S = FRoot->FindComponent("Subject");
    return S ? S : FRoot->FindComponent("Renamed");
  }
  TComponent* Target() const {
    if (FModule) return FModule->FindComponent("Target");
    TComponent* T = FRoot->FindComponent("Target");
    if (!T && Subject()) T = Subject()->FindComponent("Target");
    return T;
  }

  // "" when the value read back is the row's; otherwise what was found.
  String Check() const {
    TObject* Obj = Subject();
    if (!Obj) return "the subject is missing";
    for (const TStep& S : FRow.Steps) {
      if (S.Prop.empty()) {
        auto* C = dynamic_cast<TCollection*>(Obj);
        if (!C || C->Count() != 1) return "the collection does not hold one item";
        Obj = C->Items(0);
      } else {
        const TPropInfo* P = GetPropInfo(Obj, S.Prop);
        Obj = P ? P->GetObjFn(Obj) : nullptr;
        if (!Obj) return S.Prop + " is nil";
      }
    }
    const TExpect& W = FRow.Case.Want;
    if (W.Kind == TExpect::kEmptyBitmap) {
      auto* Pic = dynamic_cast<TPicture*>(Obj);
      if (!Pic || !dynamic_cast<TBitmap*>(Pic->Graphic())) return "no bitmap";
      return Pic->Width() == 0 && Pic->Height() == 0 ? "" : "the bitmap is not empty";
    }
    const TPropInfo* P = GetPropInfo(Obj, FRow.Prop);
    if (!P) return "no property";
    switch (W.Kind) {
      case TExpect::kRefused:
        if (P->Kind == tkFloat) return FloatToStr(P->GetFloatFn(Obj));
        return IntToStr(static_cast<int>(P->GetOrdFn(Obj)));
      case TExpect::kOrd: {
        long long V = P->GetOrdFn(Obj);
        return V == W.Ord ? "" : "read back " + IntToStr(static_cast<int>(V));
      }
      case TExpect::kStr: {
        String V = P->GetStrFn(Obj);
        return V == W.Str ? "" : "read back " + Quote(V);
      }
      case TExpect::kFloat: {
        double V = P->GetFloatFn(Obj);
        return std::fabs(V - W.Float) < 1e-9 ? "" : "read back " + FloatToStr(V);
      }
      case TExpect::kMethod: {
        TMethodRef M = P->GetMethodFn(Obj);
        TMethodRef Want = MethodAddress(FRoot, W.Str);
        return M.Code == Want.Code && M.Data == Want.Data ? "" : "the event is not bound";
      }
      case TExpect::kRef: {
        TObject* V = P->GetObjFn(Obj);
        if (W.Str.empty()) return V ? "the reference is not nil" : "";
        return V && V == Target() ? "" : "the reference is not the target";
      }
      case TExpect::kLines: {
        auto* S = dynamic_cast<TStrings*>(P->GetObjFn(Obj));
        if (!S) return "no list";
        std::vector<String> V;
        for (int I = 0; I < S->Count(); ++I) V.push_back(S->Strings(I));
        return V == W.List ? "" : "read back " + S->CommaText();
      }
      default:
        return "";
    }
  }

private:
  TComponent* Make(const TMetaClass* Cls, const char* Name, TComponent* Owner,
                   TComponent* Parent) {
    TComponent* C = Cls->Create(Owner);
    C->SetParentComponent(Parent);
    C->SetName(Name);
    return C;
  }

  const TRow& FRow;
  TComponent* FRoot = nullptr;
  TComponent* FModule = nullptr;
  std::vector<const TMetaClass*> FRegistered;
};

// A reference row names one candidate class; the property reads back when one of them does.
String GroupOf(const TRow& R) {
  static const char* Places[] = {" beside the subject", " inside it", " in another module"};
  return R.TargetCls && !R.Case.Want.Str.empty()
             ? R.Cls->ClassName() + "." + R.Path + Places[R.Place]
             : String();
}

// The read of the row fails with an error naming the resource and Message; the root keeps its
// name and the component it held before, and nothing the read created is left.
void ExpectRefused(const TRow& R, const String& Message) {
  TRowRead Read(R);
  TComponent* Kept = new TTimer(Read.Root());
  Kept->SetName("Kept");
  try {
    Read.Read();
    ADD_FAILURE() << Describe(R) << ": read as " << Read.Check();
  } catch (EReadError& E) {
    String M = E.what();
    EXPECT_NE(M.find("PROPS"), String::npos) << M;
    EXPECT_NE(M.find(Message), String::npos) << Describe(R) << ": " << M;
  } catch (std::exception& E) {
    ADD_FAILURE() << Describe(R) << ": not a read error: " << E.what();
  }
  EXPECT_EQ(Read.Root()->Name(), "PropsRoot");
  EXPECT_EQ(Read.Root()->ComponentCount(), 1) << Describe(R);
  EXPECT_EQ(Read.Root()->FindComponent("Kept"), Kept) << Describe(R);
}

TEST(PublishedProperties, EveryClassAndPropertyKindIsInTheTable) {
  std::set<TTypeKind> Kinds;
  std::set<String> Classes, Cases;
  for (const TRow& R : Rows()) {
    Classes.insert(R.Cls->ClassName());
    Cases.insert(R.Case.Kind.substr(0, R.Case.Kind.find(" to a ")));
  }
  // Every class of the list has writable properties to read; the kinds of value the text
  // form writes all occur.
  for (const TChildClass& C : ChildClasses())
    EXPECT_TRUE(Classes.count(C.Cls->ClassName())) << C.Cls->ClassName();
  for (const char* K :
       {"boolean", "enumeration", "set", "empty set", "colour by name", "system colour",
        "colour by number", "char", "char code", "charset", "integer", "negative integer",
        "hexadecimal integer", "string", "double", "double with exponent", "event",
        "string list", "binary", "reference", "reference into another module"})
    EXPECT_TRUE(Cases.count(K)) << K;
  // The nested persistents and collection items reached through the properties.
  for (const char* C : {"TFont", "TPicture", "TKivFormClass"})
    EXPECT_TRUE(Gathered.count(C)) << C;
}

// The classes of the program's form fields and the controllers the saver library registers
// are all among the classes the table reads.
TEST(PublishedProperties, TheTableHoldsEveryClassTheProgramPublishesOrRegisters) {
  std::set<const TMetaClass*> Table;
  for (const TChildClass& C : ChildClasses()) Table.insert(C.Cls);
  std::vector<const TMetaClass*> Used;
  for (const TMetaClass* Form : {TMainForm::StaticClass(), TSaverForm::StaticClass(),
                                 TConfigForm::StaticClass(), TActiveForm::StaticClass()})
    for (const TMetaClass* M = Form; M; M = M->ClassParent())
      for (const TFieldEntry& F : M->OwnFields()) Used.push_back(F.FieldClass());
  ASSERT_NE(ControllerRegistry, nullptr);
  TList* Controllers = ControllerRegistry->PendingControllerClasses;
  ASSERT_NE(Controllers, nullptr);
  for (int I = 0; I < Controllers->Count(); ++I)
    Used.push_back(static_cast<const TMetaClass*>(Controllers->Items(I)));
  EXPECT_GT(Used.size(), 20u);
  for (const TMetaClass* C : Used) EXPECT_TRUE(Table.count(C)) << C->ClassName();
}

TEST(PublishedProperties, EveryWritablePropertyReadsBackWhatTheResourceSets) {
  // Reference rows: per property and placement, the candidates refused by the setter.
  std::map<String, String> Refused;
  std::set<String> Passed;
  for (const TRow& R : Rows()) {
    if (R.ReadOnly) continue;
    if (R.Case.Want.Kind == TExpect::kRefused) {
      ExpectRefused(R, R.Prop + ": Invalid property value");
      continue;
    }
    String Failure;
    {
      TRowRead Read(R);
      try {
        Read.Read();
        Failure = Read.Check();
      } catch (std::exception& E) {
        Failure = String("raised ") + E.what();
      }
    }
    // A value the setter itself turns into another (a clamp, a rule of the control) is the
    // setter's; the reader is to give what the setter gives.
    bool SetterRule = false;
    if (!Failure.empty()) {
      String Direct;
      try {
        TRowRead Code(R);
        Code.SetDirectly();
        Direct = Code.Check();
      } catch (std::exception& E) {
        Direct = String("raised ") + E.what();
      }
      SetterRule = Direct == Failure || (Starts(Direct, "raised") && Starts(Failure, "raised"));
    }
    String Group = GroupOf(R);
    if (!Failure.empty() && !SetterRule)
      ADD_FAILURE() << Describe(R) << ": " << Failure;
    else if (Group.empty())
      continue;
    else if (Failure.empty())
      Passed.insert(Group);
    else
      Refused[Group] += "\n  " + Describe(R) + ": " + Failure;
  }
  // A reference property that takes no candidate in any placement is set by no resource.
  for (const auto& G : Refused) {
    String Prop = G.first.substr(0, G.first.find(' '));
    bool Any = false;
    for (const String& P : Passed) Any = Any || P.substr(0, P.find(' ')) == Prop;
    if (!Any) ADD_FAILURE() << G.first << " takes no candidate:" << G.second;
  }
  EXPECT_TRUE(std::any_of(Passed.begin(), Passed.end(), [](const String& P) {
    return P.find(" in another module") != String::npos;
  }));
}

TEST(PublishedProperties, ReadOnlyPropertiesAreRefusedByNameAndNothingIsLeft) {
  int Count = 0;
  for (const TRow& R : Rows())
    if (R.ReadOnly) {
      ++Count;
      ExpectRefused(R, R.Prop + " is read-only");
    }
  EXPECT_GT(Count, 0);
}

}  // namespace
