// Shared by the values tests: a private registry for the process, raw registry access, a
// recorder of controller events, and a fixture that empties the registry after each test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivlib_values.h"

namespace valtest {

// Deletes every subkey and value below key (not the key itself).
void EmptyKey(HKEY key);

// Raw writes and reads under HKEY_CURRENT_USER, bypassing the code under test.
void WriteRaw(const std::string& key, const std::string& name, DWORD type, const void* data,
              DWORD size);
void WriteDWord(const std::string& key, const std::string& name, DWORD value);
void WriteSz(const std::string& key, const std::string& name, const std::string& text);
void DeleteRaw(const std::string& key, const std::string& name);
// False when missing; type and data of the value otherwise.
bool ReadRaw(const std::string& key, const std::string& name, DWORD* type, std::string* data);
bool ReadDWordRaw(const std::string& key, const std::string& name, DWORD* value);

// One call of a controller's OnNotify, or a letter per single event.
struct TRecorder {
  struct TCall {
    std::string who;
    TObject* sender;
    TValueNotifications ns;
  };
  std::vector<TCall> calls;
  std::string events;  // one letter per event: L(ink) N(ame) R(ange) C(hange) X (remove)

  void Attach(TKivValueController* c, const char* who);
};

inline TValueNotifications NS(std::initializer_list<TValueNotification> l) {
  return TValueNotifications(l);
}
std::string NsText(TValueNotifications ns);

// The key of the tests' own settings.
extern const char kOwnKey[];
extern const char kSaverKey[];
extern const char kDesktopKey[];

class ValuesTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  TComponent* Root = nullptr;  // owner of the components a test creates
};

}  // namespace valtest
