// The kernel services of the shim that the upstream tests reach and that work: sleeping and
// waiting for the message queue on the headless host's clock, critical sections, the process
// heap and a case-blind compare. The tests run on one thread, with no waitable objects.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/headless/headless_host.h"
#include "recorder.h"
#include "win32/platform.h"
#include "winbase.h"
#include "winuser.h"

namespace {

// The headless host's clock moves only when told: waiting moves it.
void Wait(DWORD ms) {
  if (auto* headless = dynamic_cast<host::HeadlessHost*>(PlatformHost())) {
    headless->AdvanceClock(ms);
  }
}

bool MessageWaiting() {
  MSG msg;
  return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

// HeapAlloc's flag that zeroes the block.
constexpr DWORD kHeapZeroMemory = 0x00000008;

}  // namespace

void Sleep(DWORD ms) { Wait(ms); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD milliseconds, DWORD wake_mask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wake_mask, 0);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE*, DWORD milliseconds, DWORD, DWORD) {
  if (count != 0) {
    // No waitable objects exist here, so none of the handles can be one.
    peer::NoteMissing("MsgWaitForMultipleObjects with objects");
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // Any message wakes it, whatever the mask: the tests wait with QS_ALLINPUT.
  if (MessageWaiting()) return WAIT_OBJECT_0;
  if (milliseconds == 0) return WAIT_TIMEOUT;
  if (milliseconds == INFINITE) {
    WaitMessage();
    return WAIT_OBJECT_0;
  }
  Wait(milliseconds);
  return MessageWaiting() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->lock = new std::recursive_mutex;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->lock)->lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete static_cast<std::recursive_mutex*>(section->lock);
  section->lock = nullptr;
}

HANDLE GetProcessHeap() {
  static int heap;  // one heap, the C library's; the handle only has to be a handle
  return &heap;
}

LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
  void* block = std::malloc(bytes ? bytes : 1);
  if (block && (flags & kHeapZeroMemory)) std::memset(block, 0, bytes);
  return block;
}

LPVOID HeapReAlloc(HANDLE, DWORD flags, LPVOID memory, SIZE_T bytes) {
  if (flags & kHeapZeroMemory) {
    // Zeroing what grows needs the old size, which the C library does not tell.
    peer::NoteMissing("HeapReAlloc with HEAP_ZERO_MEMORY");
    return nullptr;
  }
  return std::realloc(memory, bytes ? bytes : 1);
}

BOOL HeapFree(HANDLE, DWORD, LPVOID memory) {
  std::free(memory);
  return TRUE;
}

// The tests compare ASCII class names; the C library's compare is case-blind for those.
int lstrcmpiA(LPCSTR a, LPCSTR b) { return strcasecmp(a, b); }
