// The control component of a saver: it claims the process, turns the command line into a run
// and is the switchboard through which every library form reaches the run's settings.
#pragma once

#include "kivtypes.h"

#include "classes.h"
#include "forms.h"

// The placement and style record that a run flow fills and the form it creates applies.
// A field counts only when its flag is in ValidFields.
struct TKivFormCreateSuggestions {
  TFormBorderStyle BorderStyle = bsNone;  // fcBorderStyle
  HWND ParentWindow = nullptr;            // fcParentWindow: foreign parent (null for none)
  int Left = 0;                           // fcLeftTop: left edge, or the centre with fcCentred
  int Top = 0;
  int Width = 0;                          // fcSize: outer size
  int Height = 0;
  DWORD StyleAnd = 0xFFFFFFFF;            // fcStyle: masks for the window style
  DWORD StyleOr = 0;
  DWORD ExStyleAnd = 0xFFFFFFFF;          // fcExStyle: masks for the extended style
  DWORD ExStyleOr = 0;
  TPosition Position = poDesigned;        // fcPosition
  TKivMode Mode = kmNone;                 // fcMode: the run mode the new form records
  TKivSuggestions ValidFields;            // which fields apply
};

// A form class named by its class name, resolved through the class registry at every use.
class TKivFormClass : public TPersistent {
  KIV_CLASS(TKivFormClass)
public:
  // The owner is not kept: the object belongs to whoever created it.
  explicit TKivFormClass(TComponent* AOwner);
  ~TKivFormClass() override;

  AnsiString GetFormClassName() const { return FFormClassName; }
  // A different name (exact comparison) is stored and reported to WatchForFormRenames.
  void SetFormClassName(const AnsiString& Name);
  // From another TKivFormClass only the name is copied; other sources raise EConvertError.
  void Assign(TPersistent* Source) override;
  // The class registered under the name; null when the name is empty or not registered.
  TClass GetMetaClass() const;
  TForm* GetForm() const { return FForm; }
  void SetRuntimeForm(TForm* Form) { FForm = Form; }

private:
  AnsiString FFormClassName;
  TForm* FForm = nullptr;
};

// The one control component of a saver process.
class TKivControl : public TComponent {
  KIV_CLASS(TKivControl)
public:
  // Outside design: refuses a second control, keeps the application off the task bar, gives
  // it an invisible main form, parses the command line and posts 0x8000 to its own window.
  explicit TKivControl(TComponent* AOwner);
  ~TKivControl() override;

  // Form classes by name (a write copies the given object's name).
  TKivFormClass* FormConfig() const { return FFormConfig; }
  void SetFormConfig(TKivFormClass* Value) { FFormConfig->Assign(Value); }
  TKivFormClass* FormFullScreen() const { return FFormFullScreen; }
  void SetFormFullScreen(TKivFormClass* Value) { FFormFullScreen->Assign(Value); }
  TKivFormClass* FormPreview() const { return FFormPreview; }
  void SetFormPreview(TKivFormClass* Value) { FFormPreview->Assign(Value); }
  TKivFormClass* FormActiveConfig() const { return FFormActiveConfig; }
  void SetFormActiveConfig(TKivFormClass* Value) { FFormActiveConfig->Assign(Value); }
  TKivFormClass* FormPwordChange() const { return FFormPwordChange; }
  void SetFormPwordChange(TKivFormClass* Value) { FFormPwordChange->Assign(Value); }
  TKivFormClass* FormPwordVerify() const { return FFormPwordVerify; }
  void SetFormPwordVerify(TKivFormClass* Value) { FFormPwordVerify->Assign(Value); }
  TKivFormClass* FormAbout() const { return FFormAbout; }
  void SetFormAbout(TKivFormClass* Value) { FFormAbout->Assign(Value); }

  // The trace settings; each setter hands all three to KivDebugSettings (not while designing).
  TKivDebugLevel DebugLevel() const { return FDebugLevel; }
  void SetDebugLevel(TKivDebugLevel Value);
  TKivTraceLevel DebugLogLevel() const { return FDebugLogLevel; }
  void SetDebugLogLevel(TKivTraceLevel Value);
  const AnsiString& DebugLog() const { return FDebugLog; }
  void SetDebugLog(const AnsiString& Value);

  TKivControlOptions Options() const { return FOptions; }
  void SetOptions(TKivControlOptions Value) { FOptions = Value; }

  // The hidden window that receives message 0x8000.
  HWND Handle() const { return FHandle; }

  // Runs the mode of the command line; called for message 0x8000.
  void Execute();
  void ControlWindowProc(TMessage& Message);

  // The record while a flow creates a form, else null.
  TKivFormCreateSuggestions* GetFormCreateSuggestions();

  // The run flows (kivflows.cpp).
  void PerformFull();
  HWND PerformPreview(HWND Parent, bool Main);
  void PerformConfig(HWND Parent, bool Active, int X, int Y, bool Centre);
  bool PerformVerifyPassword(HWND Parent);
  void PerformAboutDialog(HWND Parent);
  void PerformChangePassword(HWND Parent);

  // The flows as the forms call them, with one of their own windows.
  void ExecuteActiveConfig(TForm* Form, int X, int Y, bool Centre);
  HWND CreatePreview(HWND Parent);
  bool ExecuteVerifyPassword(TForm* Form);
  void ExecuteAboutDialog(TForm* Form);

  // Every settings value on the control's owner writes itself / reads itself again.
  void SaveValuesToRegistry();
  void ReloadValuesFromRegistry();

  // The shared screen-saver settings.
  int GetPasswordDelay();   // seconds
  int GetMouseThreshold();  // pixels
  bool GetMute();
  bool GetActiveConfig();   // the active configuration is allowed
  bool GetUsePassword();

protected:
  // Filled by the flows; live (GetFormCreateSuggestions) only while FSuggestionsValid.
  TKivFormCreateSuggestions FSuggestions;
  bool FSuggestionsValid = false;

private:
  bool Designing() const;
  void ApplyDebugSettings();

  TKivFormClass* FFormFullScreen = nullptr;
  TKivFormClass* FFormPreview = nullptr;
  TKivFormClass* FFormConfig = nullptr;
  TKivFormClass* FFormActiveConfig = nullptr;
  TKivFormClass* FFormPwordChange = nullptr;
  TKivFormClass* FFormPwordVerify = nullptr;
  TKivFormClass* FFormAbout = nullptr;
  TKivControlOptions FOptions;
  TKivDebugLevel FDebugLevel = dlFull;
  TKivTraceLevel FDebugLogLevel = tlErr;
  AnsiString FDebugLog;
  HWND FHandle = nullptr;
};

// Declared for applications; nothing in the library creates them.
class TKivViewerController : public TComponent {
  KIV_CLASS(TKivViewerController)
public:
  explicit TKivViewerController(TComponent* AOwner) : TComponent(AOwner) {}
};

class TKivVariable : public TComponent {
  KIV_CLASS(TKivVariable)
public:
  explicit TKivVariable(TComponent* AOwner) : TComponent(AOwner) {}
};

// The message posted to the control's window to start the run.
constexpr UINT KIV_MSG_EXECUTE = 0x8000;

// Forwarders over the procedure slots; each gives its fixed answer while its slot is empty.
bool NotifyEditIsDialogOkay(TCustomForm* Form);  // true when empty
void SaveValuesToRegistry(TComponent* Owner);
void LoadValuesFromRegistry(TComponent* Owner);
void WatchForFormRenames(TKivFormClass* FormClass, bool Watch);

// Gives the application window exactly WS_EX_TOOLWINDOW as extended style and hides it.
void StopAppWindowFromAppearingOnTaskbar();
