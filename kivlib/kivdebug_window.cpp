// The trace window and the application object as the trace and the command line use them.
// The trace raises nothing: a failure of the component layer here only costs the window.
#include "kivdebug_window.h"

#include "forms.h"
#include "stdctrls.h"

namespace {

TForm* gTraceForm = nullptr;
TMemo* gTraceMemo = nullptr;

// Forgets the trace window when it is freed (the application frees its forms at exit, in an
// order of its own): the lines that the other forms write while they go then reach no freed
// memo. Never freed itself.
class TTraceWindowWatch : public TComponent {
 public:
  explicit TTraceWindowWatch(TComponent* AOwner) : TComponent(AOwner) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == gTraceForm) {
      gTraceForm = nullptr;
      gTraceMemo = nullptr;
    }
  }
};

}  // namespace

bool KivTraceWindowCreate() {
  if (gTraceForm) return true;
  if (!Application || !Screen) return false;
  TForm* Form = nullptr;
  try {
    Form = CreateNew<TForm>(Application);
    Form->SetCaption("KivDebug");
    Form->SetPosition(poDesigned);
    Form->SetWidth(200);
    Form->SetHeight(300);
    Form->SetTop(0);
    Form->SetLeft(Screen->Width() - Form->Width());  // the top right corner of the screen
    Form->SetFormStyle(fsStayOnTop);
    TMemo* Memo = Create<TMemo>(Form);
    Memo->SetParent(Form);
    Memo->SetAlign(alClient);
    Memo->SetScrollBars(ssBoth);
    Memo->SetWordWrap(false);
    Memo->SetColor(clAqua);
    static TTraceWindowWatch* const Watch = Create<TTraceWindowWatch>(nullptr);
    Watch->FreeNotification(Form);
    gTraceForm = Form;
    gTraceMemo = Memo;
    return true;
  } catch (...) {
    TObject::Free(Form);
    return false;
  }
}

void KivTraceWindowAppend(const char* line) {
  if (!gTraceMemo) return;
  try {
    gTraceMemo->SetSelStart(-1);  // collapses the selection at the caret
    gTraceMemo->SetSelLength(0);
    gTraceMemo->SetSelText(line);
  } catch (...) {
  }
}

void KivTraceWindowShow() {
  if (!gTraceForm) return;
  try {
    gTraceForm->Show();
  } catch (...) {
  }
}

void KivTraceWindowShowModal() {
  if (!gTraceForm) return;
  try {
    gTraceForm->Hide();  // a visible form cannot be made modal
    gTraceForm->ShowModal();
  } catch (...) {
  }
}

void KivApplicationTerminate() {
  if (Application)
    Application->Terminate();
  else
    PostQuitMessage(0);  // after the layer's exit: the same request
}

int KivApplicationMessageBox(const char* text, const char* caption, unsigned int flags) {
  if (!Application) return MessageBoxA(GetActiveWindow(), text, caption, flags);
  try {
    return Application->MessageBox(text, caption, flags);
  } catch (...) {
    return 0;
  }
}
