#pragma once

#include <windows.h>

#include <atomic>

#include "tests/common/caller_float_states.h"
#include "plugin/host_filter.h"

// exec_multi_thread_func as the editor provides it: func once on each of
// g_host_threads real threads, the calling one among them, returning when all
// have returned. The threads wait between requests, as the editor's do. g_service_calls counts the requests,
// g_thread_calls the calls of func.
extern int g_host_threads;
extern int g_service_calls;
extern int g_thread_calls;
// Where set, every worker thread calls func in this state (the calling one is
// the caller's business) and counts in g_states_lost the calls after which it
// was no longer in it.
extern const CallerFloatState* g_host_thread_state;
extern std::atomic<int> g_states_lost;
BOOL __cdecl ExecMultiThreadFunc(MULTI_THREAD_FUNC func, void* param1, void* param2);
// A host that fails the request without running a single call.
BOOL __cdecl RefuseThreads(MULTI_THREAD_FUNC func, void* param1, void* param2);
