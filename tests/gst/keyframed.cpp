// A GStreamer application that animates the element's angle as an editor's
// keyframes do (a GstController control source on "angle"), and with
// --seek makes a flushing seek in PAUSED before it plays, so that the frames
// before the seek are dropped unrendered and those after come at their own
// times' angles.
//
//   keyframed IN OUT LAYOUT [--seek FRAME] [--rounding-toward-zero]
//
// --rounding-toward-zero starts the pipeline from a thread that rounds toward
// zero (and on x86 flushes denormals to zero and reads them as zero), a state
// GStreamer's streaming threads inherit: the element's bytes must not change.
// IN is raw frames, LAYOUT their rawvideoparse properties (frames_tool layout).
//
// The keyframes (linear between them): -30 degrees at 0, 60 at 0.2 s, 12.25 at
// 0.24 s and after; at 25 frames a second, frame k's angle is -30 + 18 k up to
// frame 5, then 12.25 (the tag 123: halves go away from zero).
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/gst.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: keyframed IN OUT LAYOUT [--seek FRAME]\n");
    return 2;
  }
  int seek_frame = -1;
  bool toward_zero = false;
  for (int k = 4; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--seek" && k + 1 < argc) seek_frame = std::atoi(argv[++k]);
    if (arg == "--rounding-toward-zero") toward_zero = true;
  }
  if (toward_zero) {
    std::fesetround(FE_TOWARDZERO);
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() | 0x8040);  // flush to zero, denormals are zero
#endif
  }
  // After the state is set: GStreamer's and GLib's threads, made from here on,
  // start in it.
  gst_init(nullptr, nullptr);
  const std::string description = std::string("filesrc location=") + argv[1] + " ! rawvideoparse " + argv[3] +
                                  " framerate=25/1 ! quenlor name=q ! filesink location=" + argv[2];
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (pipeline == nullptr) {
    std::fprintf(stderr, "keyframed: %s\n", error->message);
    return 1;
  }
  GstElement* quenlor = gst_bin_get_by_name(GST_BIN(pipeline), "q");
  if (quenlor == nullptr) {
    std::fprintf(stderr, "keyframed: no quenlor element\n");
    return 1;
  }
  GstControlSource* keyframes = gst_interpolation_control_source_new();
  g_object_set(keyframes, "mode", GST_INTERPOLATION_MODE_LINEAR, nullptr);
  GstTimedValueControlSource* timed = GST_TIMED_VALUE_CONTROL_SOURCE(keyframes);
  gst_timed_value_control_source_set(timed, 0, -30.0);
  gst_timed_value_control_source_set(timed, 200 * GST_MSECOND, 60.0);
  gst_timed_value_control_source_set(timed, 240 * GST_MSECOND, 12.25);
  // The values are degrees as they are, not 0..1 of the property's range.
  gst_object_add_control_binding(GST_OBJECT(quenlor),
                                 gst_direct_control_binding_new_absolute(GST_OBJECT(quenlor), "angle", keyframes));

  GstBus* bus = gst_element_get_bus(pipeline);
  const auto wait_for = [&](GstMessageType types) {
    GstMessage* m =
        gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, static_cast<GstMessageType>(types | GST_MESSAGE_ERROR));
    bool ok = m != nullptr && GST_MESSAGE_TYPE(m) != GST_MESSAGE_ERROR;
    if (m != nullptr && !ok) {
      GError* e = nullptr;
      gst_message_parse_error(m, &e, nullptr);
      std::fprintf(stderr, "keyframed: %s\n", e->message);
      g_error_free(e);
    } else if (m == nullptr) {
      std::fprintf(stderr, "keyframed: no message in 20 s\n");
    }
    if (m != nullptr) gst_message_unref(m);
    return ok;
  };
  bool ok = true;
  if (seek_frame >= 0) {
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    ok = gst_element_get_state(pipeline, nullptr, nullptr, 20 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS;
    // The preroll's own messages go, so that the seek's are the ones waited for.
    while (GstMessage* old = gst_bus_pop(bus)) gst_message_unref(old);
    ok = ok && gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                       static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                       seek_frame * 40 * GST_MSECOND);
    ok = ok && wait_for(GST_MESSAGE_ASYNC_DONE);
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  ok = ok && wait_for(GST_MESSAGE_EOS);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(quenlor);
  gst_object_unref(keyframes);
  gst_object_unref(pipeline);
  return ok ? 0 : 1;
}
