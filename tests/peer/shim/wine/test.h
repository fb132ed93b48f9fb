// The test macros the peer suite's upstream files are written with, over the suite's recorder
// (tests/peer/recorder.h). Our platform is held to what Windows does:
// - todo_wine marks a check Wine fails; for us it is a check like any other.
// - broken(x) accepts an old Windows version's answer; an implementation does not get that
//   leeway, so it is false here, as it is on Wine.
// - skip and win_skip are recorded at their line as checks that did not pass, so that a skip
//   shows in the expected-results table like a failure, with its reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recorder.h"
#include "wine/debug.h"

// The upstream files' own sprintf calls use the Microsoft C library's formats too.
#define sprintf peer::Sprintf

#define START_TEST(name) [[maybe_unused]] static void func_##name(void)

#define ok_(file, line) (peer::SetLocation(file, line), 0) ? 0 : peer::Ok
#define ok ok_(__FILE__, __LINE__)
#define skip_(file, line) (peer::SetLocation(file, line), 0) ? (void)0 : peer::Skip
#define skip skip_(__FILE__, __LINE__)
#define win_skip_(file, line) (peer::SetLocation(file, line), 0) ? (void)0 : peer::Skip
#define win_skip win_skip_(__FILE__, __LINE__)
#define trace_(file, line) (peer::SetLocation(file, line), 0) ? (void)0 : peer::Trace
#define trace trace_(__FILE__, __LINE__)

#define todo_if(condition) for (int peer_todo_once_ = 1; peer_todo_once_; peer_todo_once_ = 0)
#define todo_wine todo_if(1)
#define todo_wine_if(condition) todo_if(condition)
#define flaky_if(condition) todo_if(condition)
#define flaky todo_if(1)
#define flaky_wine todo_if(1)
#define flaky_wine_if(condition) todo_if(condition)

inline int broken(int) { return 0; }

inline constexpr int winetest_interactive = 0;
inline constexpr int winetest_debug = 1;
inline constexpr int winetest_platform_is_wine = 0;
inline constexpr const char* winetest_platform = "windows";

// Waits for a child process of the test; declared for the file to build (the suite starts none).
void wait_child_process(HANDLE process);

#define winetest_push_context peer::PushContext
#define winetest_pop_context peer::PopContext
#define winetest_get_mainargs peer::MainArgs
