// shortcut_report.exe: what the system's shell reads from a shortcut (.lnk), for the test of
// the installer (installer_test.sh). Loads the file through IShellLink, as Explorer and the
// Start menu do, and prints one line per field, UTF-8, LF-terminated:
//
//   target=C:\Program Files\Varnelo\varnelo.exe
//   arguments=
//   workdir=C:\Program Files\Varnelo
//   icon=C:\Program Files\Varnelo\varnelo.exe,0
//   description=...
//
// Exits with 1, and says why on standard error, when the file is not a shortcut the shell can
// load.
//
//   shortcut_report.exe <file.lnk>
#include <windows.h>
// After windows.h, which they build on.
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "report_text.h"

namespace {

using report::Utf8;

void Line(const char* key, const std::string& value) {
  std::string line = std::string(key) + "=" + value + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

int Fail(const char* what, HRESULT result) {
  std::fprintf(stderr, "shortcut_report: %s failed (HRESULT 0x%08lx)\n", what,
               static_cast<unsigned long>(result));
  return 1;
}

int Report(const wchar_t* file) {
  IShellLinkW* link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link));
  if (FAILED(hr)) return Fail("creating the shell link object", hr);
  IPersistFile* persist = nullptr;
  hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  if (FAILED(hr)) {
    link->Release();
    return Fail("asking the shell link for IPersistFile", hr);
  }
  hr = persist->Load(file, STGM_READ);
  persist->Release();
  if (FAILED(hr)) {
    link->Release();
    return Fail("loading the shortcut", hr);
  }

  wchar_t text[MAX_PATH * 2] = {};
  // The raw path: the target as stored, not resolved against whatever exists now.
  hr = link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
  if (FAILED(hr)) {
    link->Release();
    return Fail("reading the shortcut's target", hr);
  }
  Line("target", Utf8(text));
  text[0] = L'\0';
  link->GetArguments(text, MAX_PATH * 2);
  Line("arguments", Utf8(text));
  text[0] = L'\0';
  link->GetWorkingDirectory(text, MAX_PATH * 2);
  Line("workdir", Utf8(text));
  text[0] = L'\0';
  int index = 0;
  link->GetIconLocation(text, MAX_PATH * 2, &index);
  Line("icon", Utf8(text) + "," + std::to_string(index));
  text[0] = L'\0';
  link->GetDescription(text, MAX_PATH * 2);
  Line("description", Utf8(text));
  link->Release();
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: shortcut_report.exe <file.lnk>\n");
    return 2;
  }
  const HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) return Fail("CoInitialize", hr);
  const int code = Report(argv[1]);
  CoUninitialize();
  LocalFree(argv);
  return code;
}
