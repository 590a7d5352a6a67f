#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One key of --keyframes: a time, in seconds (value / scale, so 1.25 is
// 125 / 100) or as a frame number (#N, the first frame being #0), and the
// angle there in tenths of a degree.
struct Keyframe {
  bool frame_number = false;
  int64_t value = 0;
  int64_t scale = 1;  // a power of ten; 1 for frame numbers
  int16_t tag = 0;
};

// Reads "TIME=ANGLE,TIME=ANGLE,...": times as seconds (0, 2, 1.5, up to six
// decimals) or #N, angles as --angle takes them; keys of one kind must come
// in increasing time. Empty and an error message on anything else (quoting
// the item as typed, escaped where it is shown).
std::vector<Keyframe> ParseKeyframes(const std::string& text, std::string& error);

// A ratio of two positive integers.
struct Ratio {
  int64_t num = 1;
  int64_t den = 1;
};

// The tag of every frame from the keys, as MLT animates a value: the first
// key's angle up to it, linear between two keys, the last key's held after
// it. A frame's time is its tick count times the stream's seconds per tick
// (a Y4M stream's frame index and 1 / its frame rate; a media file's
// timestamps and their time base); #N keys are at N / the frame rate. The
// angle in between is exact (no floating point) and rounded to tenths with
// halves away from zero, as the plug-ins round their settings.
class AngleTrack {
 public:
  // Throws DataError when a key needs what the stream has not (seconds
  // without a frame rate), when the keys are not in increasing time on this
  // stream's clock, or when they cannot be placed on it exactly.
  AngleTrack(const std::vector<Keyframe>& keys, Ratio seconds_per_tick, std::optional<Ratio> frames_per_second,
             const std::string& stream_name);
  int16_t TagAt(int64_t ticks) const;  // throws DataError for a time beyond the clock's reach

 private:
  struct Key {
    int64_t at;  // in the track's unit of time, of which every key and tick is a whole number
    int16_t tag;
  };
  int64_t units_per_tick_ = 1;
  std::vector<Key> keys_;
};
