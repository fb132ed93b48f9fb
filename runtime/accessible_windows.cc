// DescribeAccessible on Windows: Dynamic Annotation. The system's proxy objects of the window
// take the role, name and description from the annotation service (IAccPropServices), so
// Narrator and NVDA read the caption and the banner as static text, the picture as a graphic
// with its description, and the field under its caption's name.
//
// The same is also said by the window itself: it answers WM_GETOBJECT with the system's
// standard object wrapped to give it (accessible_object_windows.h). That works where the
// annotation service does nothing (Wine's is a stub), and agrees with it where it works.
//
// The texts are GBK and go to the service as UTF-16, converted with code page 936 whatever the
// system's own code page is.
#include <initguid.h>
// initguid.h first: the property ids and the service's class id are defined here.
#include <oleacc.h>
#include <windows.h>

#include <string>

#include "accessible.h"
#include "accessible_object_windows.h"
#include "system_text.h"
#include "wide_text.h"

namespace varnelo::runtime {
namespace {

// A caption's text as read: without the '&' that marks its mnemonic ("&&" is one '&').
std::string WithoutMnemonic(const std::string& gbk) {
  std::string out;
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    if (gbk[i] == '&') {
      if (i + 1 < gbk.size() && gbk[i + 1] == '&') out.push_back('&'), ++i;
      continue;
    }
    out.push_back(gbk[i]);
  }
  return out;
}

// The annotation service, made once on this thread; null where the system has none.
IAccPropServices* Services() {
  static IAccPropServices* services = [] {
    // Any apartment will do; a thread that has one already keeps it.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)init;
    IAccPropServices* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&made)))) {
      return static_cast<IAccPropServices*>(nullptr);
    }
    return made;
  }();
  return services;
}

}  // namespace

void DescribeAccessible(HWND hwnd, const AccessibleDescription& what) {
  if (hwnd == nullptr) return;
  AccessibleOverride answer;
  if (what.role) {
    answer.role =
        *what.role == AccessibleRole::kStaticText ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_GRAPHIC;
  }
  answer.description = WideFromGbk(what.description);
  answer.label = what.label;
  AnswerAccessibleObject(hwnd, answer);
  IAccPropServices* services = Services();
  if (services == nullptr) return;
  const DWORD object = static_cast<DWORD>(OBJID_CLIENT);
  if (what.role) {
    VARIANT role{};  // VT_EMPTY, made VT_I4 (no oleaut32 for VariantInit)
    role.vt = VT_I4;
    role.lVal =
        *what.role == AccessibleRole::kStaticText ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_GRAPHIC;
    services->SetHwndProp(hwnd, object, CHILDID_SELF, PROPID_ACC_ROLE, role);
  }
  if (!what.description.empty()) {
    const std::wstring description = WideFromGbk(what.description);
    services->SetHwndPropStr(hwnd, object, CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                             description.c_str());
  }
  if (what.label != nullptr) {
    // Windows names an edit from a label of the system's static class only: the caption is
    // a window of the runtime's own, so the field gets the caption's text as its name.
    const std::wstring name = WideFromGbk(WithoutMnemonic(WindowText(what.label)));
    services->SetHwndPropStr(hwnd, object, CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
  }
}

}  // namespace varnelo::runtime
