// Forms, data modules, the application object and the screen.
//
// A form class derives from TForm, declares KIV_CLASS and its table (with its component
// fields and event methods), and has the two constructors:
//
//   class TSaverForm : public TForm {
//     KIV_CLASS(TSaverForm)
//   public:
//     explicit TSaverForm(TComponent* AOwner) : TForm(AOwner) {}              // Create
//     TSaverForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}     // CreateNew
//   protected:
//     void Constructed() override;  // the constructor body: runs after the resource is read
//   };
//
// Create<TSaverForm>(owner) (or the metaclass, or Application->CreateForm) constructs the
// form, reads the RT_RCDATA resources of its class chain ("TSAVERFORM"), runs the Constructed
// chain, then AfterConstruction (OnCreate). CreateNew<TSaverForm>(owner) skips the resource.
// A form is freed with Free() or Release() (deferred through CM_RELEASE).
#pragma once

#include "controls.h"
#include "menus.h"

class TCustomForm;
class TForm;
class TDataModule;

KIV_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
KIV_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
KIV_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
KIV_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = Set<TBorderIcon>;
KIV_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;          // 1
constexpr TModalResult mrCancel = IDCANCEL;  // 2
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = mrNo + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

using TCloseEvent = TMethod<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TMethod<void(TObject* Sender, bool& CanClose)>;
using TExceptionEvent = TMethod<void(TObject* Sender, Exception* E)>;
using TIdleEvent = TMethod<void(TObject* Sender, bool& Done)>;

// ---------------------------------------------------------------------------------------------
class TCustomForm : public TWinControl {
  KIV_CLASS(TCustomForm)
public:
  explicit TCustomForm(TComponent* AOwner);      // Create: the resource is read
  TCustomForm(TComponent* AOwner, int Dummy);    // CreateNew: no resource
  ~TCustomForm() override;

  void AfterConstruction() override;   // OnCreate
  void BeforeDestruction() override;   // OnDestroy, then the windows go

  // Show: Visible and to the front. ShowModal raises EInvalidOperation "Cannot make a
  // visible window modal" on a visible form; it disables the thread's other visible enabled
  // top-level windows, runs HandleMessage until ModalResult is set (mrCancel once the
  // application is terminated), checking CloseQuery, and re-enables exactly those windows
  // before it hides the form, so that the window active before takes the activation back.
  void Show();
  void Hide();
  virtual int ShowModal();
  // Modal: ModalResult = mrCancel. Otherwise CloseQuery, OnClose, then hide (the main form
  // terminates the application; caFree releases the form).
  void Close();
  virtual bool CloseQuery();  // OnCloseQuery; true by default
  // Frees the form later, from its own window procedure (posts CM_RELEASE).
  void Release();

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value);
  bool Modal() const { return FModal; }

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  // The state the form is shown in. Set on a shown form it maximises, minimises or restores
  // the window; read on one it is the window's real state (formwindowstate.cpp). A value
  // outside the enumeration set from code changes nothing.
  TWindowState WindowState() const;
  void SetWindowState(TWindowState Value);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }

  // Scaling (formscaling.cpp). PixelsPerInch is the resolution the form was laid out at: a
  // resource that gives one other than the screen's (Screen->PixelsPerInch) has the form
  // scaled by screen/design once it is read, before Loaded: its client size, the positions,
  // sizes and fonts of its controls (controls with ParentFont follow their parent). A resource
  // that also gives TextHeight, the height of the form font's text at design time, has the
  // controls scaled by the text height the (scaled) font has here against that one instead, so
  // that a changed design font is made up for too. Afterwards PixelsPerInch is the screen's
  // and TextHeight the font's. Scaled false keeps the resource's layout as it is; so does a
  // PixelsPerInch of 0. Set from code on a loaded form they are only stored. A PixelsPerInch
  // other than 0 below 36, or a negative TextHeight, raises EPropertyError.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int Value);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  void ChangeScale(int M, int D) override;  // the client area, not the position

  // With OldCreateOrder OnCreate fires as soon as the resource is read, before the
  // Constructed chain of the descendants (the constructor bodies); without it (the default)
  // in AfterConstruction, once they have all run. OnDestroy fires in BeforeDestruction
  // either way: a C++ destructor cannot call back into the class it belongs to.
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  bool Active() const { return FActive; }

  // Focus: the control that has (or gets, when the form is activated) the focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // Sends CM_EXIT to the control losing the focus and CM_ENTER to the new one; a control
  // that takes the focus back during CM_EXIT keeps it (no CM_ENTER for the other).
  virtual bool SetFocusedControl(TWinControl* Control);
  TWinControl* FocusedControl() const { return FFocusedControl; }
  void FocusControl(TWinControl* Control);
  // Called by a control that goes away or is hidden while it holds the focus.
  void DefocusControl(TWinControl* Control, bool Removing);

  // A canvas on the form's window, usable outside painting (a window DC).
  TCanvas* Canvas() const { return FCanvas; }
  TIcon* Icon() const { return FIcon; }
  void SetIcon(TIcon* Value);

  bool PaletteChanged(bool Foreground) override;
  void SetVisible(bool Value) override;
  TRect GetClientRect() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void Dispatch(TMessage& Message) override;

protected:
  void ReadResourceStep() override;  // Create reads the class chain's resources
  void Constructed() override;       // OnCreate with OldCreateOrder
  void ResourceRead() override;      // the scaling
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWindowHandle() override;
  void PaintWindow(HDC DC) override;
  virtual void Paint();  // OnPaint
  virtual void DoClose(TCloseAction& Action);
  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  void CloseModal();
  // The modal run is ending: the thread's windows are enabled again and the form is still
  // shown. A window that a descendant disabled for the run is to be enabled here.
  virtual void ModalEnding() {}
  bool CanShowWithoutParent() const override { return true; }

  TModalResult FModalResult = mrNone;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  bool FKeyPreview = false;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;
  bool FTextHeightRead = false;  // the resource gave TextHeight
  bool FScaled = true;
  bool FOldCreateOrder = false;
  bool FCreatingNew = false;
  bool FModal = false;
  bool FActive = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  int FFocusCount = 0;
  TControlCanvas* FCanvas = nullptr;
  TIcon* FIcon = nullptr;

private:
  void Init();
  void SetWindowFocus();
  void CMShowingChanged(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);  // mnemonics (mnemonics.cpp)
  void WMSize(TMessage& Message);        // formwindowstate.cpp
};

// The form class that applications derive from; it publishes the form's properties.
class TForm : public TCustomForm {
  KIV_CLASS(TForm)
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  TForm(TComponent* AOwner, int Dummy) : TCustomForm(AOwner, Dummy) {}
};

// Creates a form of class T without reading a resource (the platform's CreateNew).
template <class T> T* CreateNew(TComponent* AOwner, int Dummy = 0) {
  return static_cast<T*>(CompleteCreation(new T(AOwner, Dummy)));
}

// ---------------------------------------------------------------------------------------------
// A non-visual container read from its resource; listed in Screen->DataModules. Its design
// placement (Left, Top, Width, Height) is read and ignored; OldCreateOrder places OnCreate as
// on a form.
class TDataModule : public TComponent {
  KIV_CLASS(TDataModule)
public:
  explicit TDataModule(TComponent* AOwner);
  TDataModule(TComponent* AOwner, int Dummy);
  ~TDataModule() override;
  void AfterConstruction() override;   // OnCreate
  void BeforeDestruction() override;   // OnDestroy

  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  int DesignLeft() const { return FDesign[0]; }
  void SetDesignLeft(int Value) { FDesign[0] = Value; }
  int DesignTop() const { return FDesign[1]; }
  void SetDesignTop(int Value) { FDesign[1] = Value; }
  int DesignWidth() const { return FDesign[2]; }
  void SetDesignWidth(int Value) { FDesign[2] = Value; }
  int DesignHeight() const { return FDesign[3]; }
  void SetDesignHeight(int Value) { FDesign[3] = Value; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

protected:
  void ReadResourceStep() override;
  void Constructed() override;  // OnCreate with OldCreateOrder

private:
  bool FCreatingNew = false;
  bool FOldCreateOrder = false;
  int FDesign[4] = {0, 0, 0, 0};
};

// ---------------------------------------------------------------------------------------------
// The application object: exists (with its hidden window) from start-up, owns the forms and
// data modules it creates and frees them at exit.
class TApplication : public TComponent {
  KIV_CLASS(TApplication)
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // The hidden top-level window: extended style exactly WS_EX_TOOLWINDOW, never shown. It
  // owns the top-level forms.
  HWND Handle() const { return FHandle; }

  void Initialize();
  // Creates an instance of InstanceClass owned by the application and stores it in
  // Reference (null again when the creation raises). The first TForm created becomes the
  // main form; like every form it gets its window when first shown or asked for its Handle.
  void CreateForm(TComponentClass InstanceClass, TComponent*& Reference);
  template <class T> void CreateForm(TComponentClass InstanceClass, T*& Reference) {
    TComponent* C = nullptr;
    Reference = nullptr;
    CreateForm(InstanceClass, C);
    Reference = dynamic_cast<T*>(C);
  }
  template <class T> void CreateForm(T*& Reference) { CreateForm(T::StaticClass(), Reference); }

  // Only with a main form: shows it when ShowMainForm, then HandleMessage until Terminated.
  void Run();
  // One message (key pre-processing, then dispatch). When none is queued: OnIdle, then a
  // wait for the next message unless OnIdle cleared Done.
  void HandleMessage();
  // Every queued message, then returns.
  void ProcessMessages();
  // Posts WM_QUIT. Terminated becomes true when a loop retrieves it.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  TForm* MainForm() const { return FMainForm; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  // The executable's name up to its first '.', lower case after the first character
  // ("Pelms.scr" gives "Pelms"), unless set.
  String Title() const;
  void SetTitle(const String& Value);
  String ExeName() const;
  // The program's "MAINICON" icon resource, or the stock application icon.
  TIcon* Icon() const { return FIcon; }
  void SetIcon(TIcon* Value);

  // A message box owned by the active window, disabling the thread's other windows.
  int MessageBox(const char* Text, const char* Caption, UINT Flags = MB_OK);
  // A message box with E's message, captioned with the title.
  void ShowException(Exception* E);
  // Inside a catch block: the current exception to OnException when set, else to
  // ShowException. EAbort is silent.
  void HandleException(TObject* Sender);

  TExceptionEvent OnException;
  // Called each time the queue runs dry in HandleMessage; Done (true on entry) false asks to
  // be called again without waiting.
  TIdleEvent OnIdle;

  // The key pre-processing of HandleMessage: true when the message was consumed.
  bool IsKeyMsg(MSG& Msg);

private:
  friend class TCustomForm;
  bool ProcessMessage(MSG& Msg);
  void DispatchOne(MSG& Msg);
  bool HasIdleWork() const;
  void Idle();
  void SetMainForm(TForm* Form) { FMainForm = Form; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  HWND FHandle = nullptr;
  TForm* FMainForm = nullptr;
  bool FShowMainForm = true;
  bool FTerminated = false;
  bool FTitleSet = false;
  String FTitle;
  TIcon* FIcon = nullptr;
  HICON FSmallIcon = nullptr;  // the class's small icon, from the same resource
};

// ---------------------------------------------------------------------------------------------
class TScreen : public TComponent {
  KIV_CLASS(TScreen)
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int Width() const;   // the primary screen, in pixels
  int Height() const;
  int PixelsPerInch() const;
  // Not crDefault: every layer window shows this cursor (crHourGlass while busy).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  HCURSOR Cursors(TCursor Index) const { return CursorHandle(Index); }

  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int Index) const;
  int DataModuleCount() const { return static_cast<int>(FDataModules.size()); }
  TDataModule* DataModules(int Index) const;
  TCustomForm* ActiveForm() const;

private:
  friend class TCustomForm;
  friend class TDataModule;
  void AddForm(TCustomForm* F);
  void RemoveForm(TCustomForm* F);
  void AddDataModule(TDataModule* D);
  void RemoveDataModule(TDataModule* D);

  TCursor FCursor = crDefault;
  std::vector<TCustomForm*> FForms;
  std::vector<TDataModule*> FDataModules;
};

extern TApplication* Application;
extern TScreen* Screen;

// The forms and data modules alive, by Name (case-insensitive); registered with the reader.
TComponent* FindGlobalFormOrModule(const String& Name);
