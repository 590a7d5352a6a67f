#pragma once

#include <windows.h>

#include "host_filter.h"

// exec_multi_thread_func as the editor provides it: func once on each of
// g_host_threads real threads, the calling one among them, returning when all
// have returned. The threads wait between requests, as the editor's do. g_service_calls counts the requests,
// g_thread_calls the calls of func.
extern int g_host_threads;
extern int g_service_calls;
extern int g_thread_calls;
BOOL __cdecl ExecMultiThreadFunc(MULTI_THREAD_FUNC func, void* param1, void* param2);
// A host that fails the request without running a single call.
BOOL __cdecl RefuseThreads(MULTI_THREAD_FUNC func, void* param1, void* param2);
