// The embedded faces: every RT_FONT resource of the module is registered as a private face
// before any window is built, as AddFontMemResourceEx registers one, so a font record can
// name a face the system does not have. A face that cannot be registered is left out; the
// unit that names it then gets the platform's substitute.
#include "program_state.h"

namespace varnelo::runtime {
namespace {

BOOL CALLBACK AddFace(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  auto* state = reinterpret_cast<ProgramState*>(param);
  HRSRC res = FindResourceA(module, name, type);
  void* data = res != nullptr ? LockResource(LoadResource(module, res)) : nullptr;
  if (data == nullptr) return TRUE;
  DWORD faces_added = 0;
  HANDLE face = AddFontMemResourceEx(data, SizeofResource(module, res), nullptr, &faces_added);
  if (face != nullptr) state->faces.push_back(face);
  return TRUE;
}

}  // namespace

void RegisterEmbeddedFaces(ProgramState& state) {
  if (!state.faces.empty()) return;
  EnumResourceNamesA(nullptr, RT_FONT, &AddFace, reinterpret_cast<LONG_PTR>(&state));
}

void ReleaseFaces(ProgramState& state) {
  for (HANDLE face : state.faces) RemoveFontMemResourceEx(face);
  state.faces.clear();
}

}  // namespace varnelo::runtime
