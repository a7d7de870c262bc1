/*
 * Gives the values tests raw registry access, a recorder for controller events and a private
 * registry tree. Before the first test, a global environment object redirects HKEY_CURRENT_USER to
 * a key named after the process id, so the raw helpers, which go through that predefined key, work
 * inside the sandbox. Every ValuesTest ends by freeing its root component and emptying the
 * redirected key. When the run is over, the redirection is lifted first and the sandbox key
 * deleted after it.
 */
#include "values_test_support.h"

namespace valtest {

const char kOwnKey[] = "Software\\KivNest\\ValuesTests";
const char kSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
const char kDesktopKey[] = "Control Panel\\Desktop";

// Goes depth first, because on NT RegDeleteKeyA refuses a key that still has subkeys. Index 0 is
// asked for on every pass since each deletion moves the remaining entries down. A failed deletion
// ends its loop, as the same entry would otherwise come back forever.
void EmptyKey(HKEY key) {
  char name[512];
  for (;;) {
    // The call replaces len with the length of the name it found, so the full buffer size must be
    // set again on every pass.
    DWORD len = sizeof name;
    if (RegEnumKeyExA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    HKEY sub;
    if (RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, &sub) != ERROR_SUCCESS) break;
    EmptyKey(sub);
    RegCloseKey(sub);
    if (RegDeleteKeyA(key, name) != ERROR_SUCCESS) break;
  }
  for (;;) {
    DWORD len = sizeof name;
    if (RegEnumValueA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    if (RegDeleteValueA(key, name) != ERROR_SUCCESS) break;
  }
}

void WriteRaw(const std::string& key, const std::string& name, DWORD type, const void* data,
              DWORD size) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

void WriteDWord(const std::string& key, const std::string& name, DWORD value) {
  WriteRaw(key, name, REG_DWORD, &value, sizeof value);
}

void WriteSz(const std::string& key, const std::string& name, const std::string& text) {
  // The stored size counts the terminating zero: "abc" is written as 4 bytes.
  WriteRaw(key, name, REG_SZ, text.c_str(), DWORD(text.size() + 1));
}

void DeleteRaw(const std::string& key, const std::string& name) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS)
    return;
  RegDeleteValueA(k, name.c_str());
  RegCloseKey(k);
}

// Queries twice, first for the size and then for the bytes. Strings come back with their stored
// terminator, so "abc" from WriteSz has size 4 here. A null data only asks for existence and type.
bool ReadRaw(const std::string& key, const std::string& name, DWORD* type, std::string* data) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
    return false;
  DWORD size = 0;
  bool ok = RegQueryValueExA(k, name.c_str(), nullptr, type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    std::string buf(size, '\0');
    ok = RegQueryValueExA(k, name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(&buf[0]),
                          &size) == ERROR_SUCCESS;
    buf.resize(size);
    if (data) *data = buf;
  }
  RegCloseKey(k);
  return ok;
}

bool ReadDWordRaw(const std::string& key, const std::string& name, DWORD* value) {
  DWORD type = 0;
  std::string data;
  if (!ReadRaw(key, name, &type, &data) || type != REG_DWORD || data.size() != 4) return false;
  memcpy(value, data.data(), 4);
  return true;
}

namespace {

// Ties one controller to a recorder. Single events add a letter, so a name event followed by a
// change reads "NC"; only the OnNotify calls carry who, which tells controllers sharing a recorder
// apart.
struct TRecorderEvents {
  TRecorder* rec;
  std::string who;
  void Link(TObject*) { rec->events += 'L'; }
  void Name(TObject*) { rec->events += 'N'; }
  void Range(TObject*) { rec->events += 'R'; }
  void Change(TObject*) { rec->events += 'C'; }
  void Remove(TObject*) { rec->events += 'X'; }
  void Notify(TObject* sender, TValueNotifications ns) {
    rec->calls.push_back({who, sender, ns});
  }
};

}  // namespace

// The adapter keeps a bare pointer to this recorder, so the recorder must outlive any event the
// controller still fires.
void TRecorder::Attach(TKivValueController* c, const char* who) {
  // One small adapter per controller, kept for the process (tests are short-lived).
  TRecorderEvents* e = new TRecorderEvents{this, who};
  c->OnLink = MakeMethod<&TRecorderEvents::Link>(e);
  c->OnName = MakeMethod<&TRecorderEvents::Name>(e);
  c->OnRange = MakeMethod<&TRecorderEvents::Range>(e);
  c->OnChange = MakeMethod<&TRecorderEvents::Change>(e);
  c->OnRemove = MakeMethod<&TRecorderEvents::Remove>(e);
  c->OnNotify = MakeMethod<&TRecorderEvents::Notify>(e);
}

std::string NsText(TValueNotifications ns) {
  static const char* names[] = {"vnRange", "vnName", "vnChange", "vnLink", "vnRemove"};
  std::string s = "[";
  // The names must stand in the numeric order of TValueNotification. A set holding 0 and 2 gives
  // "[vnRange,vnChange]", an empty one "[]".
  for (int i = 0; i < 5; ++i)
    if (ns.Contains(TValueNotification(i))) s += (s.size() > 1 ? "," : "") + std::string(names[i]);
  return s + "]";
}

void ValuesTest::SetUp() { Root = Create<TComponent>(nullptr); }

// Root goes first, so anything written while it is freed is wiped too. EmptyKey clears the whole
// of HKEY_CURRENT_USER, so this relies on the redirection being in force.
void ValuesTest::TearDown() {
  TObject::Free(Root);
  Root = nullptr;
  EmptyKey(HKEY_CURRENT_USER);
}

namespace {

// The whole test process works in a private registry tree: HKEY_CURRENT_USER is redirected to
// a key of its own, so that the shared screen-saver values of parallel tests never meet.
class TPrivateRegistry : public ::testing::Environment {
public:
  void SetUp() override {
    char name[128];
    wsprintfA(name, "Software\\KivNest\\ValuesTestsSandbox-%lu", GetCurrentProcessId());
    FName = name;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &FKey, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, FKey), ERROR_SUCCESS);
  }
  void TearDown() override {
    // Null restores the normal mapping. It has to come before the RegDeleteKeyA below, whose path
    // is relative to the real HKEY_CURRENT_USER.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    EmptyKey(FKey);
    RegCloseKey(FKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, FName.c_str());
  }

private:
  HKEY FKey = nullptr;
  std::string FName;
};

::testing::Environment* const gPrivateRegistry =
    ::testing::AddGlobalTestEnvironment(new TPrivateRegistry);

}  // namespace

}  // namespace valtest
