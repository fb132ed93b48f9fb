// Module resources: the files the executable embeds (cmake/embed.cmake), found by name and
// type as FindResourceA finds them in a Windows module. There is one module, the
// executable; names and types compare as Windows compares them (strings case-insensitively,
// integer identifiers by value).
#include <strings.h>

#include <string>
#include <vector>

#include "win32/kernel.h"
#include "win32/platform.h"

namespace {

// A resource name or type: a string or a 16-bit integer identifier.
struct ResourceKey {
  bool is_int = false;
  WORD id = 0;
  std::string name;

  static ResourceKey From(LPCSTR p) {
    ResourceKey key;
    if (IS_INTRESOURCE(p)) {
      key.is_int = true;
      key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p));
    } else if (p[0] == '#') {  // "#123" names the integer 123
      key.is_int = true;
      key.id = static_cast<WORD>(std::strtoul(p + 1, nullptr, 10));
    } else {
      key.name = p;
    }
    return key;
  }
  bool Matches(const ResourceKey& other) const {
    if (is_int != other.is_int) return false;
    return is_int ? id == other.id : strcasecmp(name.c_str(), other.name.c_str()) == 0;
  }
  LPCSTR AsPointer() const { return is_int ? MAKEINTRESOURCEA(id) : name.c_str(); }
};

struct Resource {
  ResourceKey name;
  ResourceKey type;
  const void* data;
  DWORD size;
};

std::vector<Resource>& Resources() {
  static std::vector<Resource> resources;
  return resources;
}

// The module handle of the executable: any stable non-null value serves.
HMODULE ExecutableModule() {
  static char anchor;
  return reinterpret_cast<HMODULE>(&anchor);
}

bool IsOurModule(HMODULE module) { return module == nullptr || module == ExecutableModule(); }

// HRSRC and HGLOBAL values for resource i are i + 1, checked on every use.
const Resource* FromHandle(const void* handle) {
  auto index = reinterpret_cast<ULONG_PTR>(handle);
  if (index == 0 || index > Resources().size()) return nullptr;
  return &Resources()[index - 1];
}

}  // namespace

BOOL RegisterModuleResource(LPCSTR name, LPCSTR type, const void* data, DWORD size) {
  if (name == nullptr || type == nullptr || data == nullptr) return FALSE;
  Resources().push_back(Resource{ResourceKey::From(name), ResourceKey::From(type), data, size});
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR module_name) {
  if (module_name != nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return ExecutableModule();
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!IsOurModule(module) || name == nullptr || type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ResourceKey want_name = ResourceKey::From(name);
  ResourceKey want_type = ResourceKey::From(type);
  bool type_seen = false;
  for (size_t i = 0; i < Resources().size(); ++i) {
    const Resource& r = Resources()[i];
    if (!r.type.Matches(want_type)) continue;
    type_seen = true;
    if (r.name.Matches(want_name)) return reinterpret_cast<HRSRC>(i + 1);
  }
  SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!IsOurModule(module) || FromHandle(resource) == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL resource_data) {
  const Resource* r = FromHandle(resource_data);
  return r ? const_cast<void*>(r->data) : nullptr;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const Resource* r = IsOurModule(module) ? FromHandle(resource) : nullptr;
  return r ? r->size : 0;
}

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
  if (!IsOurModule(module) || type == nullptr || proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (module == nullptr) module = ExecutableModule();
  ResourceKey want_type = ResourceKey::From(type);
  bool any = false;
  // Copy the keys: the callback may register or look up further resources.
  std::vector<ResourceKey> names;
  for (const Resource& r : Resources()) {
    if (r.type.Matches(want_type)) names.push_back(r.name);
  }
  for (const ResourceKey& name : names) {
    any = true;
    if (!proc(module, type, const_cast<LPSTR>(name.AsPointer()), param)) break;
  }
  if (!any) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
