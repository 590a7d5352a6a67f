/*
 * Describes the filter to the host in one static record: its size, two track bars, version text
 * and callbacks. The exported function only hands out the record's address; the callbacks later
 * read the track positions through the record the host passes them.
 */
#include "plugin/filter_registration.h"

#include "plugin/filter_callbacks.h"

#ifndef QUENLOR_VERSION
#error "QUENLOR_VERSION must be defined by the build"
#endif

namespace {

// Everything below is writable static data, complete before any code runs:
// the host writes its own fields back into the record.
char g_name[] = "Quenlor";
char g_track_name_hue[] = "\x90\x46\x8D\x87\x82\xA2";   // "色合い"
char g_track_name_fine[] = "\x94\xF7\x92\xB2\x90\xAE";  // "微調整"
// Entry 0 here and in the three arrays below belongs to the bar the callbacks read as track[0],
// entry 1 to track[1]; track_n must match their length.
char* g_track_names[] = {g_track_name_hue, g_track_name_fine};
int g_track_default[] = {0, 0};
int g_track_s[] = {-180, -200};
int g_track_e[] = {180, 200};
char g_information[] = "Quenlor version " QUENLOR_VERSION;

// With constinit the build fails if an initializer would need code run at load time.
constinit FILTER_DLL g_filter_table = {
    .flag = FILTER_FLAG_WINDOW_SIZE | FILTER_FLAG_EX_INFORMATION,
    .x = 320,
    .y = 106,
    .name = g_name,
    .track_n = 2,
    .track_name = g_track_names,
    .track_default = g_track_default,
    .track_s = g_track_s,
    .track_e = g_track_e,
    .check_n = 0,
    .check_name = nullptr,
    .check_default = nullptr,
    .func_proc = func_proc,
    .func_init = func_init,
    .func_exit = func_exit,
    .func_update = func_update,
    .func_WndProc = func_WndProc,
    .track = nullptr,
    .check = nullptr,
    .ex_data_ptr = nullptr,
    .ex_data_size = 0,
    .information = g_information,
    .func_save_start = func_save_start,
    .func_save_end = nullptr,
    .exfunc = nullptr,
    .hwnd = nullptr,
    .dll_hinst = nullptr,
    .ex_data_def = nullptr,
    .func_is_saveframe = nullptr,
    .func_project_load = nullptr,
    .func_project_save = nullptr,
    .func_modify_title = nullptr,
    .dll_path = nullptr,
    .reserve = {0, 0},
};

}  // namespace

extern "C" FILTER_DLL* __cdecl GetFilterTable(void) { return &g_filter_table; }
