// Controllers freed by their own event handlers while their value notifies. Freed blocks are
// filled and kept (freed_memory.h), so a freed controller's events read as garbage and a
// write into it is found.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "freed_memory.h"
#include "controls_test_support.h"
#include "kivlib_values.h"

namespace {

struct TWatcher {
  std::string Name;
  std::vector<std::string>* Heard;
  TKivValueController* Controller;
  TKivValueController* ToFree = nullptr;  // freed by the OnChange of this controller
  bool FreeInNotify = false;              // by its OnNotify instead
  void Change(TObject*) {
    Heard->push_back(Name + " change");
    if (ToFree && !FreeInNotify) TObject::Free(ToFree);
  }
  void Notify(TObject*, TValueNotifications) {
    Heard->push_back(Name + " notify");
    if (ToFree && FreeInNotify) TObject::Free(ToFree);
  }
};

}  // namespace

// Every controller still linked hears the change once, and nothing more of a freed one runs.
TEST(FreedControllers, AControllerFreedWhileItsValueNotifiesStopsAndTheOthersStillHear) {
  struct Case {
    const char* Name;
    int Freeing, Freed;  // which controller's handler frees which
    bool InNotify;
    std::vector<std::string> Heard;
  };
  const Case Cases[] = {
      {"the first frees itself in OnChange", 0, 0, false,
       {"a change", "b change", "b notify", "c change", "c notify"}},
      {"the second frees itself in OnChange", 1, 1, false,
       {"a change", "a notify", "b change", "c change", "c notify"}},
      {"the second frees the first", 1, 0, false,
       {"a change", "a notify", "b change", "b notify", "c change", "c notify"}},
      {"the first frees itself in OnNotify", 0, 0, true,
       {"a change", "a notify", "b change", "b notify", "c change", "c notify"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent* Root = Create<TComponent>(nullptr);
    TKivVInteger* Value = Create<TKivVInteger>(Root);
    std::vector<std::string> Heard;
    std::vector<TWatcher> W{{"a", &Heard, nullptr}, {"b", &Heard, nullptr}, {"c", &Heard, nullptr}};
    for (TWatcher& X : W) {
      X.Controller = Create<TKivValueController>(Root);
      X.Controller->SetValue(Value);
      X.Controller->OnChange = MakeMethod<&TWatcher::Change>(&X);
      X.Controller->OnNotify = MakeMethod<&TWatcher::Notify>(&X);
    }
    W[C.Freeing].ToFree = W[C.Freed].Controller;
    W[C.Freeing].FreeInNotify = C.InNotify;
    const int Written = freedmem::WritesAfterFree();
    Value->Changed(vnChange);
    EXPECT_EQ(Heard, C.Heard);
    EXPECT_TRUE(freedmem::IsFreed(W[C.Freed].Controller));
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into the freed controller";
    Heard.clear();
    Value->Changed(vnChange);  // the freed one is no longer in the value's list
    EXPECT_EQ(Heard.size(), 4u);
    TObject::Free(Root);
  }
}

namespace {

struct TFreeOnChange {
  TKivValueController* Controller;
  int Changes = 0;
  void Change(TObject*) {
    ++Changes;
    TObject::Free(Controller);
  }
};

template <class V, class C> std::pair<TWinControl*, TKivValueController*> Bind(TForm* Form) {
  V* Viewer = Create<V>(Form);
  Viewer->SetParent(Form);
  C* Controller = Create<C>(Form);
  Viewer->SetController(Controller);
  return {Viewer, Controller};
}

}  // namespace

// A family's controller freed by its OnChange does not go on to update its viewer, which
// stays usable and forgets it.
TEST(FreedControllers, AFamilysControllerFreedInItsOnChangeLeavesItsViewerAlone) {
  struct Case {
    const char* Name;
    std::pair<TWinControl*, TKivValueController*> (*Make)(TForm*);
    bool Boolean;  // linked to the form's Erase, else to its Number
  };
  const Case Cases[] = {
      {"edit", &Bind<TKivEdit, TKivEditIntegerController>, false},
      {"track bar", &Bind<TKivTrackBar, TKivTrackBarIntegerController>, false},
      {"check box", &Bind<TKivCheckBox, TKivCheckBoxBooleanController>, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBoundForm* Form = Create<TBoundForm>(nullptr);
    auto [Viewer, Controller] = C.Make(Form);
    TKivValue* Value = C.Boolean ? static_cast<TKivValue*>(Form->Erase) : Form->Number;
    Controller->SetValue(Value);
    TFreeOnChange Handler{Controller};
    Controller->OnChange = MakeMethod<&TFreeOnChange::Change>(&Handler);
    const int Written = freedmem::WritesAfterFree();
    Value->Changed(vnChange);
    EXPECT_EQ(Handler.Changes, 1);
    EXPECT_TRUE(freedmem::IsFreed(Controller));
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into the freed controller";
    Value->Changed(vnChange);  // nothing left to hear it
    EXPECT_EQ(Handler.Changes, 1);
    TObject::Free(Form);
    EXPECT_TRUE(freedmem::IsFreed(Viewer));
  }
}

namespace {

// Frees what it is given from a controller's OnChange, once.
struct TFreeValueOnChange {
  std::vector<std::string>* Heard;
  std::string Name;
  TObject* ToFree = nullptr;
  void Change(TObject*) {
    Heard->push_back(Name + " change");
    TObject* F = ToFree;
    ToFree = nullptr;
    TObject::Free(F);
  }
};

}  // namespace

// A controller's OnChange that frees the value, or the owner that holds it, ends the delivery:
// the controllers after it hear nothing more and nothing of the value is touched.
TEST(FreedValues, AValueFreedByAControllersOnChangeEndsTheDelivery) {
  enum TFrees { fValue, fOwner, fForm };
  struct Case {
    const char* Name;
    TFrees Frees;
  };
  const Case Cases[] = {
      {"the value itself", fValue},
      {"the data module owning it", fOwner},
      {"the form owning it and its controllers", fForm},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBoundForm* Form = Create<TBoundForm>(nullptr);
    TComponent* Module = Create<TComponent>(nullptr);
    TKivVInteger* Value = Create<TKivVInteger>(C.Frees == fForm ? static_cast<TComponent*>(Form)
                                                                : Module);
    std::vector<std::string> Heard;
    std::vector<TFreeValueOnChange> W{{&Heard, "a"}, {&Heard, "b"}, {&Heard, "c"}};
    for (TFreeValueOnChange& X : W) {
      TKivValueController* Controller = Create<TKivValueController>(Form);
      Controller->SetValue(Value);
      Controller->OnChange = MakeMethod<&TFreeValueOnChange::Change>(&X);
    }
    W[1].ToFree = C.Frees == fValue ? static_cast<TObject*>(Value)
                  : C.Frees == fOwner ? static_cast<TObject*>(Module)
                                      : static_cast<TObject*>(Form);
    const int Written = freedmem::WritesAfterFree();
    Value->SetValue(Value->GetValue() + 1);
    EXPECT_EQ(Heard, (std::vector<std::string>{"a change", "b change"}));
    EXPECT_TRUE(freedmem::IsFreed(Value));
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into the freed value";
    if (C.Frees != fForm) TObject::Free(Form);
    if (C.Frees != fOwner) TObject::Free(Module);
  }
}
