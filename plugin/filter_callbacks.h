/*
 * Declares the entry points the host calls to start the filter, pass it settings and frames, and
 * shut it down, all cdecl.
 */
#pragma once

#include "plugin/host_filter.h"

// The callbacks the registration record hands the host.
BOOL __cdecl func_proc(FILTER* fp, FILTER_PROC_INFO* fpip);
BOOL __cdecl func_init(FILTER* fp);
BOOL __cdecl func_exit(FILTER* fp);
BOOL __cdecl func_update(FILTER* fp, int status);
BOOL __cdecl func_WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void* editp, FILTER* fp);
BOOL __cdecl func_save_start(FILTER* fp, int s, int e, void* editp);
