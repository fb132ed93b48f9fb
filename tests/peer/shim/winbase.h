// The kernel services the upstream message tests use beyond our API: synchronisation objects,
// threads and processes, the process heap, files, exceptions, activation contexts and the
// executable's headers. Only the critical sections, the heap, the waits on the message queue
// and the thread's handle are reached by the functions the suite runs; they work
// (tests/peer/kernel_calls.cc). The rest is declared for the file to build and has no
// definition: a function the suite runs that reached one would not link.
#pragma once

#include "windef.h"

using SIZE_T = std::size_t;
using LANGID = WORD;
using PDWORD_PTR = DWORD_PTR*;
// Left incomplete on purpose: the calls below take pointers to it, so a test can pass null but
// cannot declare or fill one in.
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;
// The length counts bytes, so an array needs its full sizeof and not its number of elements.
// std::memset comes from <cstring>, which windows.h includes.
#define ZeroMemory(destination, length) std::memset((destination), 0, (length))

// ---- errors ----
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_NO_MORE_USER_HANDLES = 1158;
constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;
constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr DWORD ERROR_HOTKEY_NOT_REGISTERED = 1419;
constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
constexpr DWORD ERROR_INVALID_FILTER_PROC = 1427;
constexpr DWORD ERROR_HOOK_NEEDS_HMOD = 1428;
constexpr DWORD ERROR_TIMEOUT = 1460;

// ---- waiting ----
constexpr DWORD INFINITE = 0xFFFFFFFF;
// This is zero, so a successful wait is false as a condition and has to be compared by name.
// Waiting for one of several objects answers WAIT_OBJECT_0 plus the index: 2 for objects[2].
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_IO_COMPLETION = 0x000000C0;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
// The same bits as INFINITE, without a clash: one is a result, the other a timeout argument.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline const HANDLE INVALID_HANDLE_VALUE = HandleFromValue<HANDLE>(-1);
BOOL CloseHandle(HANDLE object);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds);

// ---- events ----
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
// A non-zero manual_reset keeps the event signalled until ResetEvent; with zero, a wait that
// succeeds resets it and so lets one waiter through.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                    LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                    LPCWSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// ---- critical sections ----
struct CRITICAL_SECTION {
  // An untyped pointer keeps the mutex's type out of this header. Copying the structure copies the
  // pointer, so both copies would name the same mutex.
  void* lock;  // the mutex behind it (kernel_calls.cc)
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
// Comes before the first Enter, and DeleteCriticalSection comes after the last Leave; between
// them, a thread pairs each Enter with its own Leave.
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- threads and processes ----
using LPTHREAD_START_ROUTINE = DWORD(CALLBACK*)(LPVOID);
using PAPCFUNC = void(CALLBACK*)(ULONG_PTR);
// windows.h redefines WINAPI as CALLBACK, so a thread procedure the tests write with WINAPI has
// the type of start and needs no cast.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD thread_id);
HANDLE GetCurrentThread();
// The function runs when that thread waits alertably, for instance with MWMO_ALERTABLE; the wait
// then ends with WAIT_IO_COMPLETION.
DWORD QueueUserAPC(PAPCFUNC function, HANDLE thread, ULONG_PTR data);
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
// The caller sets cb to the structure's size. wShowWindow counts when dwFlags has
// STARTF_USESHOWWINDOW.
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
// Both handles belong to the caller once the process is created, and each needs its own
// CloseHandle.
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process,
                    LPSECURITY_ATTRIBUTES thread, BOOL inherit_handles, DWORD flags,
                    LPVOID environment, LPCSTR directory, STARTUPINFOA* startup,
                    PROCESS_INFORMATION* information);
BOOL TerminateProcess(HANDLE process, UINT exit_code);
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

// ---- the process heap ----
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// The block may move, so the old pointer is replaced by the result. On failure the answer is null
// and the old block is still allocated.
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);

// ---- files ----
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// Failure is INVALID_HANDLE_VALUE and not null, so a test for null would miss it.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                   DWORD disposition, DWORD flags, HANDLE template_file);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped);
BOOL DeleteFileA(LPCSTR name);

// ---- exceptions ----
constexpr DWORD EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002;
constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003;
constexpr DWORD EXCEPTION_SINGLE_STEP = 0x80000004;
// The top two bits give the severity: 0x80000003 starts with binary 10, a warning, and 0xC0000005
// with 11, an error.
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
constexpr DWORD EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008C;
constexpr DWORD EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008D;
constexpr DWORD EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E;
constexpr DWORD EXCEPTION_FLT_INEXACT_RESULT = 0xC000008F;
void RaiseException(DWORD code, DWORD flags, DWORD count, const ULONG_PTR* arguments);

// ---- activation contexts ----
struct ACTCTXW {
  ULONG cbSize;
  DWORD dwFlags;
  LPCWSTR lpSource;
  USHORT wProcessorArchitecture;
  LANGID wLangId;
  LPCWSTR lpAssemblyDirectory;
  LPCWSTR lpResourceName;
  LPCWSTR lpApplicationName;
  HMODULE hModule;
};
struct ACTIVATION_CONTEXT_BASIC_INFORMATION {
  HANDLE hActCtx;
  DWORD dwFlags;
};
constexpr ULONG ActivationContextBasicInformation = 1;
constexpr DWORD QUERY_ACTCTX_FLAG_USE_ACTIVE_ACTCTX = 0x00000004;
HANDLE CreateActCtxW(const ACTCTXW* context);
// The cookie written here is what DeactivateActCtx takes back; nested activations are undone in
// reverse order.
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
void ReleaseActCtx(HANDLE context);
BOOL GetCurrentActCtx(HANDLE* context);
BOOL QueryActCtxW(DWORD flags, HANDLE context, PVOID subinstance, ULONG info_class, PVOID buffer,
                  SIZE_T size, SIZE_T* written);

// ---- the executable's headers ----
constexpr WORD IMAGE_SUBSYSTEM_WINDOWS_GUI = 2;
// Follows the layout in the executable, so order and sizes are fixed: 14 words, then 4, 2 and 10
// more make 60 bytes, which puts e_lfanew at offset 60.
struct IMAGE_DOS_HEADER {
  WORD e_magic;
  WORD e_cblp;
  WORD e_cp;
  WORD e_crlc;
  WORD e_cparhdr;
  WORD e_minalloc;
  WORD e_maxalloc;
  WORD e_ss;
  WORD e_sp;
  WORD e_csum;
  WORD e_ip;
  WORD e_cs;
  WORD e_lfarlc;
  WORD e_ovno;
  WORD e_res[4];
  WORD e_oemid;
  WORD e_oeminfo;
  WORD e_res2[10];
  // The distance in bytes from the start of the image to IMAGE_NT_HEADERS.
  LONG e_lfanew;
};
struct IMAGE_OPTIONAL_HEADER_SUBSYSTEM {
  BYTE before_subsystem[68];  // the fields before Subsystem, the same in 32 and 64 bits
  WORD Subsystem;
};
// A prefix of the real headers, to be read through a pointer: Subsystem lies at 4 + 20 + 68 = 92.
// Its sizeof is not that of the full headers.
struct IMAGE_NT_HEADERS {
  DWORD Signature;
  BYTE FileHeader[20];
  IMAGE_OPTIONAL_HEADER_SUBSYSTEM OptionalHeader;
};

// ---- strings ----
int lstrcmpiA(LPCSTR a, LPCSTR b);
// The count includes the terminator: with 4, at most three characters are copied.
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int count);
HMODULE GetModuleHandleW(LPCWSTR module_name);
