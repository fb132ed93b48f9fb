// The wrapped standard object (see accessible_object_windows.h).
//
// The wrapper forwards every call to the system's standard client object of the window, and
// answers only the role, the name and the description of the object itself (CHILDID_SELF)
// from what the runtime gave. It is handed out through LresultFromObject, so a screen reader
// in another process reaches it through oleacc's own marshalling, as it reaches the standard
// object. oleacc and oleaut32 (for the name's BSTR) are looked up at the first WM_GETOBJECT,
// so the program imports neither and a user without assistive technology loads neither.
#include "accessible_object_windows.h"

#include <oleacc.h>

#include <memory>

#include "system_text.h"
#include "wide_text.h"

namespace varnelo::runtime {
namespace {

using CreateStdAccessibleObjectFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);

// Lets a window answer WM_GETOBJECT with a role, name and description given by the runtime.
// AnswerAccessibleObject attaches a Subclass record to the window as a property and puts
// SubclassProc in front of its procedure; when the client object is requested, SubclassProc
// creates the standard object, wraps it in a Wrapper and hands that out. If a step of this fails,
// the request goes to the replaced procedure. The record lives until WM_NCDESTROY, while a Wrapper
// carries its own copy of the data and lives as long as it is referenced.
struct Oleacc {
  CreateStdAccessibleObjectFn create_standard = nullptr;
  LresultFromObjectFn lresult_from_object = nullptr;
  SysAllocStringFn alloc_string = nullptr;
};

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
  // A missing library and a missing export both come out as null, so LoadOleacc needs to test only
  // the pointers.
  FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
  // GetProcAddress answers every export in one type; this is the export's own.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

// Null where the system has no oleacc.
const Oleacc* LoadOleacc() {
  // Runs once, and the result is kept, failures included, so a missing library is not tried again.
  // The modules are not freed, which keeps the function pointers valid for wrappers that outlive
  // their window.
  static const Oleacc loaded = [] {
    Oleacc calls;
    HMODULE oleacc = LoadLibraryW(L"oleacc.dll");
    HMODULE oleaut = LoadLibraryW(L"oleaut32.dll");
    calls.create_standard =
        Resolve<CreateStdAccessibleObjectFn>(oleacc, "CreateStdAccessibleObject");
    calls.lresult_from_object = Resolve<LresultFromObjectFn>(oleacc, "LresultFromObject");
    calls.alloc_string = Resolve<SysAllocStringFn>(oleaut, "SysAllocString");
    return calls;
  }();
  const bool all = loaded.create_standard != nullptr && loaded.lresult_from_object != nullptr &&
                   loaded.alloc_string != nullptr;
  return all ? &loaded : nullptr;
}

// A caption's text as read: without the '&' that marks its mnemonic ("&&" is one '&').
std::wstring WithoutMnemonic(const std::wstring& text) {
  // A single '&' is dropped, even at the very end, and of a pair one is kept: "&Save" gives "Save"
  // and "R&&D" gives "R&D".
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&') out.push_back(L'&'), ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The type is tested first because lVal has meaning only for VT_I4. Any other child value is left
// to the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// What the runtime gave a window, and the procedure the subclass replaced.
struct Subclass {
  WNDPROC previous = nullptr;
  AccessibleOverride what;
};

constexpr wchar_t kProperty[] = L"VarneloAccessible";

// Takes over the caller's reference to standard and releases it in the destructor. The override is
// copied, so a later AnswerAccessibleObject affects only wrappers made after it.
class Wrapper final : public IAccessible, public IOleWindow {
 public:
  Wrapper(IAccessible* standard, HWND hwnd, const AccessibleOverride& what, const Oleacc& oleacc)
      : standard_(standard), hwnd_(hwnd), what_(what), oleacc_(oleacc) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // COM tells objects apart by their IUnknown pointer, so it has to be the same at every request
    // and is taken from the IAccessible side. The casts matter: the two bases have separate
    // vtables at different addresses.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow)) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IOleWindow: the window of the object, which is how clients map it back
  // (WindowFromAccessibleObject).
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (out == nullptr) return E_POINTER;
    *out = hwnd_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* bad_argument) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, bad_argument);
  }

  // IAccessible: role, name and description of the object itself are the runtime's.
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || what_.role == 0) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_INVALIDARG;
    role->vt = VT_I4;
    role->lVal = what_.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    // The label comes before the window's own text. Both are read at each call, so a changed
    // caption shows in the next answer. A window with neither a label nor the static text role
    // keeps its standard name.
    if (what_.label != nullptr) {
      return Give(WithoutMnemonic(WideFromGbk(WindowText(what_.label))), name);
    }
    if (what_.role == ROLE_SYSTEM_STATICTEXT) {
      return Give(WithoutMnemonic(WideFromGbk(WindowText(hwnd_))), name);
    }
    return standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!IsSelf(child) || what_.description.empty()) {
      return standard_->get_accDescription(child, description);
    }
    return Give(what_.description, description);
  }

  // Everything else is the standard object's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    return standard_->get_accChild(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return standard_->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~Wrapper() { standard_->Release(); }

  // The new string belongs to the caller, as COM asks of out parameters. An empty text still gives
  // a valid, zero-length BSTR and S_OK; null means that the allocation failed.
  HRESULT Give(const std::wstring& text, BSTR* out) const {
    if (out == nullptr) return E_INVALIDARG;
    *out = oleacc_.alloc_string(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // The first reference is the creator's; SubclassProc gives it up after LresultFromObject has
  // taken its own.
  LONG references_ = 1;
  IAccessible* standard_;
  HWND hwnd_;
  AccessibleOverride what_;
  const Oleacc& oleacc_;
};

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* subclass = static_cast<Subclass*>(GetPropW(hwnd, kProperty));
  if (subclass == nullptr) return DefaultWindowProc(hwnd, msg, wparam, lparam);
  // Copied out because the record is deleted at WM_NCDESTROY and the last line still needs the
  // procedure.
  const WNDPROC previous = subclass->previous;
  // The object id is a 32-bit value and OBJID_CLIENT is negative, so on 64-bit Windows a
  // zero-extended lparam would not match without the cast.
  if (msg == WM_GETOBJECT && static_cast<LONG>(lparam) == OBJID_CLIENT) {
    if (const Oleacc* oleacc = LoadOleacc()) {
      IAccessible* standard = nullptr;
      if (SUCCEEDED(oleacc->create_standard(hwnd, OBJID_CLIENT, IID_IAccessible,
                                            reinterpret_cast<void**>(&standard))) &&
          standard != nullptr) {
        auto* wrapper = new Wrapper(standard, hwnd, subclass->what, *oleacc);
        const LRESULT result = oleacc->lresult_from_object(IID_IAccessible, wparam,
                                                           static_cast<IAccessible*>(wrapper));
        // LresultFromObject holds its own reference for the client.
        wrapper->Release();
        // Success is a positive value. Zero or a negative error code falls through to the replaced
        // procedure, and the wrapper has already been released.
        if (result > 0) return result;
      }
    }
  }
  if (msg == WM_NCDESTROY) {
    // WM_NCDESTROY is the last message a window gets, so the record can go here. The procedure is
    // put back first, and the message itself still reaches the replaced one.
    ReplaceWindowProc(hwnd, previous);
    RemovePropW(hwnd, kProperty);
    delete subclass;
  }
  return CallReplacedProc(previous, hwnd, msg, wparam, lparam);
}

}  // namespace

void AnswerAccessibleObject(HWND hwnd, const AccessibleOverride& what) {
  if (hwnd == nullptr) return;
  // A second call only replaces the data. Subclassing again would store SubclassProc as its own
  // previous procedure, and the first forwarded message would recurse without end.
  if (auto* known = static_cast<Subclass*>(GetPropW(hwnd, kProperty))) {
    known->what = what;
    return;
  }
  auto subclass = std::make_unique<Subclass>();
  subclass->what = what;
  // The property is set before the procedure, so SubclassProc finds its record from the first
  // message on. If it can't be set, the window stays as it was and the unique_ptr frees the
  // record.
  if (!SetPropW(hwnd, kProperty, subclass.get())) return;
  subclass->previous = ReplaceWindowProc(hwnd, &SubclassProc);
  // From here the record belongs to the window, and SubclassProc deletes it.
  subclass.release();
}

}  // namespace varnelo::runtime
