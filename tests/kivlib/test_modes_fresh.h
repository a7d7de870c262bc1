// Runs one test case of this executable again in a fresh process, for behaviour that depends
// on the process itself: its real command line, or state that a process sets only once.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// True inside the fresh process started for the named case ("Suite.Name").
inline bool KivInFreshChild(const char* testName) {
  char buf[256];
  DWORD n = GetEnvironmentVariableA("KIV_FRESH_TEST", buf, sizeof buf);
  return n > 0 && n < sizeof buf && strcmp(buf, testName) == 0;
}

// Starts this executable with the arguments (placed first, right after the program name) and
// the environment variables, running only the named case; its exit code, or ~0 on failure.
inline DWORD KivRunFresh(const char* testName, const std::string& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string cmd = std::string("\"") + exe + "\" " + args + " --gtest_filter=" + testName;
  SetEnvironmentVariableA("KIV_FRESH_TEST", testName);
  for (const auto& e : env) SetEnvironmentVariableA(e.first.c_str(), e.second.c_str());
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  DWORD code = ~0u;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                     &pi)) {
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
      GetExitCodeProcess(pi.hProcess, &code);
    else
      TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  SetEnvironmentVariableA("KIV_FRESH_TEST", nullptr);
  for (const auto& e : env) SetEnvironmentVariableA(e.first.c_str(), nullptr);
  return code;
}
