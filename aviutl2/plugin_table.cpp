// The module's face to the host: the plug-in table, its one item and the
// exports. Everything here is writable static data, complete before any code
// runs, kept for the module's lifetime.
#include "plugin_table.h"

#include "video_filter.h"

#ifndef QUENLOR_VERSION
#error "QUENLOR_VERSION must be defined by the build"
#endif

namespace {

wchar_t g_name[] = L"Quenlor";
wchar_t g_information[] = L"Quenlor " QUENLOR_VERSION;
wchar_t g_track_type[] = L"track";
wchar_t g_track_name[] = L"\u88DC\u6B63\u89D2";  // "補正角"; written into project files, never changes

constinit FILTER_ITEM_TRACK g_track = {
    .type = g_track_type,
    .name = g_track_name,
    .value = 0.0,  // the default of new instances
    .s = -200.0,
    .e = 200.0,
    .step = 0.1,
};

void* g_items[] = {&g_track, nullptr};

constinit FILTER_PLUGIN_TABLE g_table = {
    .flag = kFilterFlagVideo | kFilterFlagFilter,
    .name = g_name,
    .label = nullptr,
    .information = g_information,
    .items = g_items,
    .func_proc_video = ProcessVideo,
    .func_proc_audio = nullptr,
    .func_create = nullptr,
    .func_destroy = nullptr,
};

}  // namespace

FILTER_ITEM_TRACK& CorrectionTrack() { return g_track; }

extern "C" {

// Hosts from 2.00beta33 ask first and refuse the module below this version.
uint32_t RequiredVersion() { return kHostVersionBeta24; }

// Older hosts do not ask, so the gate is repeated here.
bool InitializePlugin(uint32_t host_version) {
  if (host_version < kHostVersionBeta24) return false;
  AllowCorrection();
  return true;
}

void UninitializePlugin() { ReleaseCorrection(); }

FILTER_PLUGIN_TABLE* GetFilterPluginTable() { return &g_table; }

}  // extern "C"
