// The GStreamer face of the correction: the element "quenlor", a video filter
// with one controllable property, "angle" in degrees. YUV at 8 to 16 bits goes
// through the planar layer on its own samples, packed RGBA forms through the
// RGBA layer; luma and alpha pass bit for bit. GStreamer calls these from C:
// nothing may throw past them.
// GST_PLUGIN_DEFINE names the package that the plug-in comes from.
#define PACKAGE "quenlor"

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>
#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "gst/angle_property.h"
#include "core/correction_setting.h"
#include "core/cpu_level.h"
#include "core/float_environment.h"
#include "planar/memo_choice.h"
#include "planar/planar_correction.h"
#include "core/platform/table_memory.h"
#include "rgba/rgba_correction.h"
#include "threads/slice_workers.h"
#include "gst/video_layout.h"

namespace {

// Everything the element holds besides its GObject parts.
struct ElementState {
  // Set by the application (or the controller), read by the streaming
  // thread: under the object's lock.
  int16_t tag = 0;
  int threads_asked = 0;  // 0: every core

  // The streaming thread's alone, between start and stop.
  std::optional<CpuLevel> level;
  VideoLayout layout;
  std::optional<PlanarCorrection> planar;
  std::optional<RgbaCorrection> rgba;
  std::optional<SliceWorkers> team;
  int team_asked = -1;
};

constexpr int kMostThreads = 256;
// Below this many pixels an RGBA frame is not worth sharing out, as a planar
// one below as many pairs.
constexpr std::size_t kMinSlicePixels = 65536;
constexpr int kMaxSlices = 256;
// RGBA forms in another byte order go through the layer this many pixels at a
// time, in RGBA order in a buffer on the thread's stack.
constexpr std::size_t kSwizzleRun = 256;

}  // namespace

struct GstQuenlor {
  GstVideoFilter parent;
  // Made in the instance's own memory, which GObject allocated: no allocation
  // that could fail in the middle of g_object_new.
  alignas(ElementState) unsigned char state_storage[sizeof(ElementState)];
  ElementState* state;
};

struct GstQuenlorClass {
  GstVideoFilterClass parent_class;
};

G_DEFINE_TYPE(GstQuenlor, gst_quenlor, GST_TYPE_VIDEO_FILTER)

namespace {

enum { kPropAngle = 1, kPropThreads };

GstQuenlor* Self(gpointer object) { return reinterpret_cast<GstQuenlor*>(object); }

ChromaPlane ComponentOf(GstVideoFrame* frame, int comp) {
  const int plane = GST_VIDEO_FRAME_COMP_PLANE(frame, comp);
  return ChromaPlane{
      static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(frame, plane)) + ComponentOffset(frame->info.finfo, comp),
      GST_VIDEO_FRAME_PLANE_STRIDE(frame, plane), static_cast<std::size_t>(GST_VIDEO_FRAME_COMP_PSTRIDE(frame, comp))};
}

ChromaFrame ChromaOf(GstVideoFrame* frame) {
  return ChromaFrame{ComponentOf(frame, 1), ComponentOf(frame, 2),
                     static_cast<std::size_t>(GST_VIDEO_FRAME_COMP_WIDTH(frame, 1)),
                     static_cast<std::size_t>(GST_VIDEO_FRAME_COMP_HEIGHT(frame, 1)),
                     static_cast<int>(GST_VIDEO_FORMAT_INFO_SHIFT(frame->info.finfo, 1))};
}

// The rows of an RGBA-form frame, shared out over the team: each pixel's bytes
// put in R, G, B, A order where the form has another, corrected, and put back.
void CorrectRgbaFrame(const RgbaCorrection& correction, const VideoLayout& layout, GstVideoFrame* frame,
                      SliceRunner& team) {
  uint8_t* const data = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
  const std::ptrdiff_t stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
  const std::size_t width = GST_VIDEO_FRAME_WIDTH(frame), height = GST_VIDEO_FRAME_HEIGHT(frame);
  const std::array<uint8_t, 4> at = layout.rgba_bytes;
  const bool rgba_order = at == std::array<uint8_t, 4>{0, 1, 2, 3};
  const int slices = team.threads() <= 1
                         ? 1
                         : static_cast<int>(std::clamp<std::size_t>(width * height / kMinSlicePixels, 1,
                                                                    std::min<std::size_t>(height, kMaxSlices)));
  team.Run(slices, [&](int slice, int count) {
    uint8_t run[4 * kSwizzleRun];
    for (std::size_t y = height * slice / count; y < height * (slice + 1) / count; ++y) {
      uint8_t* const row = data + static_cast<std::ptrdiff_t>(y) * stride;
      if (rgba_order) {
        correction.CorrectRun(row, row, static_cast<int64_t>(width));
        continue;
      }
      for (std::size_t x0 = 0; x0 < width; x0 += kSwizzleRun) {
        const std::size_t n = std::min(kSwizzleRun, width - x0);
        uint8_t* const pixels = row + 4 * x0;
        for (std::size_t k = 0; k < n; ++k) {
          for (int c = 0; c < 4; ++c) run[4 * k + c] = pixels[4 * k + at[c]];
        }
        correction.CorrectRun(run, run, static_cast<int64_t>(n));
        for (std::size_t k = 0; k < n; ++k) {
          for (int c = 0; c < 4; ++c) pixels[4 * k + at[c]] = run[4 * k + c];
        }
      }
    }
  });
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  ElementState& s = *Self(object)->state;
  switch (id) {
    case kPropAngle: {
      ExactFloatEnvironment exact;
      const int16_t tag = TagNearestDegrees(g_value_get_double(value));
      GST_OBJECT_LOCK(object);
      s.tag = tag;
      GST_OBJECT_UNLOCK(object);
      break;
    }
    case kPropThreads:
      GST_OBJECT_LOCK(object);
      s.threads_asked = static_cast<int>(g_value_get_uint(value));
      GST_OBJECT_UNLOCK(object);
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  const ElementState& s = *Self(object)->state;
  GST_OBJECT_LOCK(object);
  switch (id) {
    case kPropAngle: g_value_set_double(value, AngleDegreesOfTag(s.tag)); break;
    case kPropThreads: g_value_set_uint(value, static_cast<guint>(s.threads_asked)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
  GST_OBJECT_UNLOCK(object);
}

gboolean Start(GstBaseTransform* trans) {
  ElementState& s = *Self(trans)->state;
  try {
    // QUENLOR_CPU forces the CPU level, as for the quenlor command.
    std::string error;
    s.level = ParseCpuLevel(std::getenv("QUENLOR_CPU"), &error);
    if (!s.level) {
      GST_ELEMENT_ERROR(trans, LIBRARY, SETTINGS, ("QUENLOR_CPU=%s", error.c_str()), (nullptr));
      return FALSE;
    }
  } catch (...) {
    GST_ELEMENT_ERROR(trans, RESOURCE, FAILED, ("not enough memory to start"), (nullptr));
    return FALSE;
  }
  return TRUE;
}

gboolean Stop(GstBaseTransform* trans) {
  ElementState& s = *Self(trans)->state;
  s.planar.reset();
  s.rgba.reset();
  s.team.reset();
  s.team_asked = -1;
  return TRUE;
}

// Called at every negotiation, renegotiations mid-stream too: the correction
// for the new format, made before its first frame.
gboolean SetInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in_info, GstCaps*, GstVideoInfo*) {
  ExactFloatEnvironment exact;
  ElementState& s = *Self(filter)->state;
  const VideoLayout layout = LayoutOf(GST_VIDEO_INFO_FORMAT(in_info));
  if (layout.kind == LayoutKind::kNone || !s.level) return FALSE;
  GST_OBJECT_LOCK(filter);
  const int16_t tag = s.tag;
  GST_OBJECT_UNLOCK(filter);
  try {
    const int bits = static_cast<int>(GST_VIDEO_INFO_COMP_DEPTH(in_info, 1));
    if (layout.kind == LayoutKind::kYuv && !(s.planar && s.planar->bits() == bits)) {
      s.planar.reset();
      // The dense table is all written at once; the memo of deeper samples
      // only where pairs are met, and only at the levels where it pays, as
      // the command chooses.
      s.planar.emplace(bits, CorrectionSettingOfTag(tag), *s.level, PlanarMemoPays(bits, *s.level),
                       bits <= DenseChromaTable::kMaxBits ? PlatformTableMemory() : PlatformSparseMemory());
    }
    if (layout.kind == LayoutKind::kRgba && !s.rgba) s.rgba.emplace(*s.level);
  } catch (const std::bad_alloc&) {
    GST_ELEMENT_ERROR(filter, RESOURCE, FAILED, ("not enough memory for the correction"), (nullptr));
    return FALSE;
  }
  s.layout = layout;
  // Grey has no chroma to turn.
  gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(filter), layout.kind == LayoutKind::kGrey);
  return TRUE;
}

// The controller's values for the buffer's time, as any controllable element
// takes them.
void BeforeTransform(GstBaseTransform* trans, GstBuffer* buffer) {
  const GstClockTime stream_time =
      gst_segment_to_stream_time(&trans->segment, GST_FORMAT_TIME, GST_BUFFER_TIMESTAMP(buffer));
  if (GST_CLOCK_TIME_IS_VALID(stream_time)) gst_object_sync_values(GST_OBJECT(trans), stream_time);
}

GstFlowReturn TransformFrameInPlace(GstVideoFilter* filter, GstVideoFrame* frame) {
  // The streaming thread may round otherwise, or trap, for its own work: the
  // bytes are the definition's all the same, and its state comes back.
  ExactFloatEnvironment exact;
  ElementState& s = *Self(filter)->state;
  GST_OBJECT_LOCK(filter);
  const int16_t tag = s.tag;
  const int threads_asked = s.threads_asked;
  GST_OBJECT_UNLOCK(filter);
  try {
    if (!s.team || s.team_asked != threads_asked) {
      s.team.reset();
      s.team.emplace(std::clamp(threads_asked == 0 ? AllCores() : threads_asked, 1, kMostThreads));
      s.team_asked = threads_asked;
    }
    if (s.layout.kind == LayoutKind::kYuv && s.planar) {
      s.planar->SetSetting(CorrectionSettingOfTag(tag));
      const ChromaFrame chroma = ChromaOf(frame);
      s.planar->CorrectChroma(chroma, chroma, *s.team);
    } else if (s.layout.kind == LayoutKind::kRgba && s.rgba) {
      s.rgba->SetTag(tag);
      CorrectRgbaFrame(*s.rgba, s.layout, frame, *s.team);
    }
  } catch (...) {
    // Only taking a lock could throw here: GStreamer hears of it as an error,
    // never as an exception through its C frames.
    GST_ELEMENT_ERROR(filter, RESOURCE, FAILED, ("the correction failed"), (nullptr));
    return GST_FLOW_ERROR;
  }
  return GST_FLOW_OK;
}

void Finalize(GObject* object) {
  Self(object)->state->~ElementState();
  G_OBJECT_CLASS(gst_quenlor_parent_class)->finalize(object);
}

}  // namespace

static void gst_quenlor_class_init(GstQuenlorClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = SetProperty;
  object_class->get_property = GetProperty;
  object_class->finalize = Finalize;
  g_object_class_install_property(
      object_class, kPropAngle,
      g_param_spec_double("angle", "Angle",
                          "Correction angle in degrees, in steps of 0.1 (halves away from zero): every pixel's "
                          "chroma is turned by it",
                          -200.0, 200.0, 0.0,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_CONTROLLABLE |
                                                   GST_PARAM_MUTABLE_PLAYING)));
  g_object_class_install_property(
      object_class, kPropThreads,
      g_param_spec_uint(
          "n-threads", "Threads",
          "Threads each frame is shared out over (0: one per core); the output is the same for any", 0, kMostThreads, 0,
          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING)));

  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(
      element_class, "Quenlor hue correction", "Filter/Effect/Video",
      "Turns every pixel's chroma by an angle, exact to the last bit, on YUV at 8 to 16 bits and on RGBA; "
      "luma and alpha pass unchanged",
      "Quenlor");
  GstCaps* caps = gst_caps_from_string(GST_VIDEO_CAPS_MAKE(QUENLOR_GST_FORMATS));
  gst_element_class_add_pad_template(element_class, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element_class, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  gst_caps_unref(caps);

  GstBaseTransformClass* trans_class = GST_BASE_TRANSFORM_CLASS(klass);
  trans_class->start = Start;
  trans_class->stop = Stop;
  trans_class->before_transform = BeforeTransform;
  GstVideoFilterClass* filter_class = GST_VIDEO_FILTER_CLASS(klass);
  filter_class->set_info = SetInfo;
  filter_class->transform_frame_ip = TransformFrameInPlace;
}

static void gst_quenlor_init(GstQuenlor* self) {
  self->state = new (self->state_storage) ElementState;
  // The samples are corrected where they are; a buffer shared upstream is
  // copied first by GStreamer.
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}

static gboolean PluginInit(GstPlugin* plugin) {
  return gst_element_register(plugin, "quenlor", GST_RANK_NONE, gst_quenlor_get_type());
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, quenlor, "Quenlor's exact hue correction", PluginInit,
                  QUENLOR_VERSION, "MIT/X11", "Quenlor", "Quenlor")
