// The module's face to the host: the plug-in table and the exports (the
// setting item is video_filter.cpp's, where its value is read). Everything
// here is writable static data, complete before any code runs, kept for the
// module's lifetime.
#include "aviutl2/host_filter2.h"
#include "aviutl2/video_filter.h"

#ifndef QUENLOR_VERSION
#error "QUENLOR_VERSION must be defined by the build"
#endif

namespace {

wchar_t g_name[] = L"Quenlor";
wchar_t g_information[] = L"Quenlor " QUENLOR_VERSION;
constinit FILTER_PLUGIN_TABLE g_table = {
    .flag = kFilterFlagVideo | kFilterFlagFilter,
    .name = g_name,
    .label = nullptr,
    .information = g_information,
    .items = g_filter_items,
    .func_proc_video = ProcessVideo,
    .func_proc_audio = nullptr,
    .func_create = nullptr,
    .func_destroy = nullptr,
};

}  // namespace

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
