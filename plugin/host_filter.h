#pragma once

// The host's plug-in records, as the host lays them out in a 32-bit process:
// 4-byte int, pointers and handles, natural alignment, cdecl everywhere.

#include <windows.h>

#include <cstddef>

#include "core/pixel_yc.h"

struct EXFUNC;

// One frame handed to func_proc.
struct FILTER_PROC_INFO {
  int flag;
  PIXEL_YC* ycp_edit;  // edited in place
  PIXEL_YC* ycp_temp;
  int w;
  int h;
  int max_w;  // row stride in pixels
  int max_h;
  int frame;
  int frame_n;
  int org_w;
  int org_h;
  short* audiop;
  int audio_n;
  int audio_ch;
  void* pixelp;
  void* editp;
  int yc_size;
  int line_size;
  int reserve[8];
};

struct FILTER;
using FuncProc = BOOL(__cdecl*)(FILTER* fp, FILTER_PROC_INFO* fpip);
using FuncInit = BOOL(__cdecl*)(FILTER* fp);
using FuncExit = BOOL(__cdecl*)(FILTER* fp);
using FuncUpdate = BOOL(__cdecl*)(FILTER* fp, int status);
using FuncWndProc = BOOL(__cdecl*)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void* editp, FILTER* fp);
using FuncSaveStart = BOOL(__cdecl*)(FILTER* fp, int s, int e, void* editp);
using FuncSaveEnd = BOOL(__cdecl*)(FILTER* fp, void* editp);
using FuncIsSaveFrame = BOOL(__cdecl*)(FILTER* fp, void* editp, int saveno, int frame, int fps, int edit_flag,
                                       int inter);
using FuncProjectLoad = BOOL(__cdecl*)(FILTER* fp, void* editp, void* data, int size);
using FuncProjectSave = BOOL(__cdecl*)(FILTER* fp, void* editp, void* data, int* size);
using FuncModifyTitle = BOOL(__cdecl*)(FILTER* fp, void* editp, int frame, LPSTR title, int max_title);

// The registration record; the host hands the callbacks a record of the same
// layout, with its own fields (track, exfunc, hwnd, dll_hinst, ...) filled in.
struct FILTER {
  int flag;
  int x;
  int y;
  char* name;
  int track_n;
  char** track_name;
  int* track_default;
  int* track_s;
  int* track_e;
  int check_n;
  char** check_name;
  int* check_default;
  FuncProc func_proc;
  FuncInit func_init;
  FuncExit func_exit;
  FuncUpdate func_update;
  FuncWndProc func_WndProc;
  int* track;
  int* check;
  void* ex_data_ptr;
  int ex_data_size;
  char* information;
  FuncSaveStart func_save_start;
  FuncSaveEnd func_save_end;
  EXFUNC* exfunc;
  HWND hwnd;
  HINSTANCE dll_hinst;
  void* ex_data_def;
  FuncIsSaveFrame func_is_saveframe;
  FuncProjectLoad func_project_load;
  FuncProjectSave func_project_save;
  FuncModifyTitle func_modify_title;
  char* dll_path;
  int reserve[2];
};
using FILTER_DLL = FILTER;

// Run by the host once on each of its worker threads, thread_id from 0 to
// thread_num - 1, all with the same two parameters.
using MULTI_THREAD_FUNC = void(__cdecl*)(int thread_id, int thread_num, void* param1, void* param2);

// The host's service table; only the entries the module calls are named.
struct EXFUNC {
  void* entries_before_is_filter_active[25];
  BOOL(__cdecl* is_filter_active)(void* fp);
  void* entries_before_exec_multi_thread_func[25];
  // Returns once every call of func has returned; null in a host without
  // worker threads to lend. Inside func no Win32 function and no other entry
  // may be called: the host may hold its own locks meanwhile.
  BOOL(__cdecl* exec_multi_thread_func)(MULTI_THREAD_FUNC func, void* param1, void* param2);
};

inline constexpr UINT WM_FILTER_CHANGE_ACTIVE = WM_USER + 109;
inline constexpr int FILTER_FLAG_WINDOW_SIZE = 0x4000;
inline constexpr int FILTER_FLAG_EX_INFORMATION = 0x40000;

static_assert(sizeof(void*) == 4, "the host is a 32-bit process");
static_assert(WM_FILTER_CHANGE_ACTIVE == 1133);
static_assert(sizeof(PIXEL_YC) == 6);

static_assert(offsetof(FILTER_PROC_INFO, flag) == 0);
static_assert(offsetof(FILTER_PROC_INFO, ycp_edit) == 4);
static_assert(offsetof(FILTER_PROC_INFO, ycp_temp) == 8);
static_assert(offsetof(FILTER_PROC_INFO, w) == 12);
static_assert(offsetof(FILTER_PROC_INFO, h) == 16);
static_assert(offsetof(FILTER_PROC_INFO, max_w) == 20);
static_assert(offsetof(FILTER_PROC_INFO, max_h) == 24);
static_assert(offsetof(FILTER_PROC_INFO, frame) == 28);
static_assert(offsetof(FILTER_PROC_INFO, frame_n) == 32);
static_assert(offsetof(FILTER_PROC_INFO, org_w) == 36);
static_assert(offsetof(FILTER_PROC_INFO, org_h) == 40);
static_assert(offsetof(FILTER_PROC_INFO, audiop) == 44);
static_assert(offsetof(FILTER_PROC_INFO, audio_n) == 48);
static_assert(offsetof(FILTER_PROC_INFO, audio_ch) == 52);
static_assert(offsetof(FILTER_PROC_INFO, pixelp) == 56);
static_assert(offsetof(FILTER_PROC_INFO, editp) == 60);
static_assert(offsetof(FILTER_PROC_INFO, yc_size) == 64);
static_assert(offsetof(FILTER_PROC_INFO, line_size) == 68);
static_assert(offsetof(FILTER_PROC_INFO, reserve) == 72);
static_assert(sizeof(FILTER_PROC_INFO) == 104);

static_assert(offsetof(FILTER, flag) == 0);
static_assert(offsetof(FILTER, x) == 4);
static_assert(offsetof(FILTER, y) == 8);
static_assert(offsetof(FILTER, name) == 12);
static_assert(offsetof(FILTER, track_n) == 16);
static_assert(offsetof(FILTER, track_name) == 20);
static_assert(offsetof(FILTER, track_default) == 24);
static_assert(offsetof(FILTER, track_s) == 28);
static_assert(offsetof(FILTER, track_e) == 32);
static_assert(offsetof(FILTER, check_n) == 36);
static_assert(offsetof(FILTER, check_name) == 40);
static_assert(offsetof(FILTER, check_default) == 44);
static_assert(offsetof(FILTER, func_proc) == 48);
static_assert(offsetof(FILTER, func_init) == 52);
static_assert(offsetof(FILTER, func_exit) == 56);
static_assert(offsetof(FILTER, func_update) == 60);
static_assert(offsetof(FILTER, func_WndProc) == 64);
static_assert(offsetof(FILTER, track) == 68);
static_assert(offsetof(FILTER, check) == 72);
static_assert(offsetof(FILTER, ex_data_ptr) == 76);
static_assert(offsetof(FILTER, ex_data_size) == 80);
static_assert(offsetof(FILTER, information) == 84);
static_assert(offsetof(FILTER, func_save_start) == 88);
static_assert(offsetof(FILTER, func_save_end) == 92);
static_assert(offsetof(FILTER, exfunc) == 96);
static_assert(offsetof(FILTER, hwnd) == 100);
static_assert(offsetof(FILTER, dll_hinst) == 104);
static_assert(offsetof(FILTER, ex_data_def) == 108);
static_assert(offsetof(FILTER, func_is_saveframe) == 112);
static_assert(offsetof(FILTER, func_project_load) == 116);
static_assert(offsetof(FILTER, func_project_save) == 120);
static_assert(offsetof(FILTER, func_modify_title) == 124);
static_assert(offsetof(FILTER, dll_path) == 128);
static_assert(offsetof(FILTER, reserve) == 132);
static_assert(sizeof(FILTER) == 140);

static_assert(offsetof(EXFUNC, is_filter_active) == 100);
static_assert(offsetof(EXFUNC, exec_multi_thread_func) == 204);
