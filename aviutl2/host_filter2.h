#pragma once

// The ExEdit2 host's filter plug-in records as a 64-bit process lays them out
// (pointers 8 bytes, int 4, double 8, bool 1, wchar_t 2, natural alignment; x64
// has one calling convention). The host only ever appends fields; each record
// here stops where the oldest host this plug-in loads in (2.00beta24) stops, so
// nothing declared here can lie beyond what that host hands over.

#include <cstddef>
#include <cstdint>

// Host versions: major x 1,000,000 + minor x 10,000 + beta or patch x 100 +
// letter (a = 1, b = 2); 2002400 is 2.00beta24.
inline constexpr uint32_t kHostVersionBeta24 = 2002400;

// One pixel of an object's image on the CPU path: 8 bits each, R, G, B, A in
// memory order.
struct PIXEL_RGBA {
  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;
};

struct SCENE_INFO {
  int width;
  int height;
  int rate;  // frame rate = rate / scale
  int scale;
  int sample_rate;
};

// The object a filter call works on. Later hosts append flag (beta26), layer,
// index, num and more; they are not declared, so that they are never read.
struct OBJECT_INFO {
  int64_t id;
  int frame;
  int frame_total;
  double time;
  double time_total;
  int width;  // the current image, video calls only
  int height;
  int64_t sample_index;
  int64_t sample_total;
  int sample_num;
  int channel_num;
  int64_t effect_id;  // from beta18a
};

// What func_proc_video gets. The image calls' results, if they have any, are
// not read: a void declaration is safe against a host function returning a value.
struct FILTER_PROC_VIDEO {
  const SCENE_INFO* scene;
  const OBJECT_INFO* object;
  // Copies the object's image into dst: width x height x 4 bytes, tightly
  // packed, top row first.
  void (*get_image_data)(PIXEL_RGBA* dst);
  // Replaces the object's image with width x height pixels from src.
  void (*set_image_data)(const PIXEL_RGBA* src, int width, int height);
  // From beta21: ID3D11Texture2D pointers, not used here.
  void* (*get_image_texture2d)();
  void* (*get_framebuffer_texture2d)();
};

struct FILTER_PROC_AUDIO;  // audio is not handled

// A setting item in the old "track" form (48 bytes), which every host reads.
// The host writes the current instance's value into `value` before each call;
// the value the module puts there first is the default of new instances.
struct FILTER_ITEM_TRACK {
  wchar_t* type;  // L"track"
  wchar_t* name;
  double value;
  double s;  // minimum
  double e;  // maximum
  double step;
};

using FuncProcVideo = bool (*)(FILTER_PROC_VIDEO* video);
using FuncProcAudio = bool (*)(FILTER_PROC_AUDIO* audio);
using FuncCreate = void* (*)(int64_t effect_id);
using FuncDestroy = void (*)(int64_t effect_id, void* userdata);

// The plug-in table in its 72-byte form; hosts before 2.1.2 read the first 56
// bytes. Every string and item it points to stays alive and writable while the
// module is loaded.
struct FILTER_PLUGIN_TABLE {
  int flag;
  wchar_t* name;         // the effect's identity in project files: never changes
  wchar_t* label;        // menu category; null is the host's default
  wchar_t* information;  // the plug-in information dialog's line
  void** items;          // item pointers, ended by null
  FuncProcVideo func_proc_video;
  FuncProcAudio func_proc_audio;
  FuncCreate func_create;    // 2.1.2, only with the user-data flag
  FuncDestroy func_destroy;  // 2.1.2, only with the user-data flag
};

inline constexpr int kFilterFlagVideo = 1;
inline constexpr int kFilterFlagAudio = 2;
inline constexpr int kFilterFlagInput = 4;
inline constexpr int kFilterFlagFilter = 8;  // also a filter object (beta24)
inline constexpr int kFilterFlagUserData = 16;

// The module's exports, by undecorated names.
using GetFilterPluginTableFn = FILTER_PLUGIN_TABLE* (*)();
using InitializePluginFn = bool (*)(uint32_t host_version);
using UninitializePluginFn = void (*)();
using RequiredVersionFn = uint32_t (*)();

static_assert(sizeof(void*) == 8 && sizeof(wchar_t) == 2, "the host is a 64-bit Windows process");

static_assert(sizeof(PIXEL_RGBA) == 4);

static_assert(offsetof(SCENE_INFO, width) == 0);
static_assert(offsetof(SCENE_INFO, height) == 4);
static_assert(offsetof(SCENE_INFO, rate) == 8);
static_assert(offsetof(SCENE_INFO, scale) == 12);
static_assert(offsetof(SCENE_INFO, sample_rate) == 16);
static_assert(sizeof(SCENE_INFO) == 20);

static_assert(offsetof(OBJECT_INFO, id) == 0);
static_assert(offsetof(OBJECT_INFO, frame) == 8);
static_assert(offsetof(OBJECT_INFO, frame_total) == 12);
static_assert(offsetof(OBJECT_INFO, time) == 16);
static_assert(offsetof(OBJECT_INFO, time_total) == 24);
static_assert(offsetof(OBJECT_INFO, width) == 32);
static_assert(offsetof(OBJECT_INFO, height) == 36);
static_assert(offsetof(OBJECT_INFO, sample_index) == 40);
static_assert(offsetof(OBJECT_INFO, sample_total) == 48);
static_assert(offsetof(OBJECT_INFO, sample_num) == 56);
static_assert(offsetof(OBJECT_INFO, channel_num) == 60);
static_assert(offsetof(OBJECT_INFO, effect_id) == 64);
static_assert(sizeof(OBJECT_INFO) == 72);

static_assert(offsetof(FILTER_PROC_VIDEO, scene) == 0);
static_assert(offsetof(FILTER_PROC_VIDEO, object) == 8);
static_assert(offsetof(FILTER_PROC_VIDEO, get_image_data) == 16);
static_assert(offsetof(FILTER_PROC_VIDEO, set_image_data) == 24);
static_assert(offsetof(FILTER_PROC_VIDEO, get_image_texture2d) == 32);
static_assert(offsetof(FILTER_PROC_VIDEO, get_framebuffer_texture2d) == 40);
static_assert(sizeof(FILTER_PROC_VIDEO) == 48);

static_assert(offsetof(FILTER_ITEM_TRACK, type) == 0);
static_assert(offsetof(FILTER_ITEM_TRACK, name) == 8);
static_assert(offsetof(FILTER_ITEM_TRACK, value) == 16);
static_assert(offsetof(FILTER_ITEM_TRACK, s) == 24);
static_assert(offsetof(FILTER_ITEM_TRACK, e) == 32);
static_assert(offsetof(FILTER_ITEM_TRACK, step) == 40);
static_assert(sizeof(FILTER_ITEM_TRACK) == 48);

static_assert(offsetof(FILTER_PLUGIN_TABLE, flag) == 0);
static_assert(offsetof(FILTER_PLUGIN_TABLE, name) == 8);
static_assert(offsetof(FILTER_PLUGIN_TABLE, label) == 16);
static_assert(offsetof(FILTER_PLUGIN_TABLE, information) == 24);
static_assert(offsetof(FILTER_PLUGIN_TABLE, items) == 32);
static_assert(offsetof(FILTER_PLUGIN_TABLE, func_proc_video) == 40);
static_assert(offsetof(FILTER_PLUGIN_TABLE, func_proc_audio) == 48);
static_assert(offsetof(FILTER_PLUGIN_TABLE, func_create) == 56);
static_assert(offsetof(FILTER_PLUGIN_TABLE, func_destroy) == 64);
static_assert(sizeof(FILTER_PLUGIN_TABLE) == 72);
