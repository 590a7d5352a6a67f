#include "cli/keyframes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_error.h"

namespace {

std::vector<Keyframe> Keys(const std::string& text) {
  std::string error;
  std::vector<Keyframe> keys = ParseKeyframes(text, error);
  EXPECT_FALSE(keys.empty()) << text << ": " << error;
  return keys;
}

TEST(ParseKeyframesTest, ReadsSecondsFrameNumbersAndAngles) {
  const std::vector<Keyframe> keys = Keys("0=0,1.25=-12.5,#90=200,2.000001=.3");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_FALSE(keys[0].frame_number);
  EXPECT_EQ(keys[1].value, 125);
  EXPECT_EQ(keys[1].scale, 100);
  EXPECT_EQ(keys[1].tag, -125);
  EXPECT_TRUE(keys[2].frame_number);
  EXPECT_EQ(keys[2].value, 90);
  EXPECT_EQ(keys[2].tag, 2000);
  EXPECT_EQ(keys[3].value, 2000001);
  EXPECT_EQ(keys[3].scale, 1000000);
  EXPECT_EQ(keys[3].tag, 3);
}

TEST(ParseKeyframesTest, RefusesWhatIsNotAKeyOrOutOfOrder) {
  for (const std::string text :
       {"",    "0",     "=5",          "0=",      "0=5,",    "0=5,,1=3",  "0=200.1",   "0=12.55",   "-1=5", "#-1=5",
        "#=5", "1e3=5", "0.1234567=5", "0=1;1=2", "1=1,1=2", "1=1,0.5=2", "#3=1,#3=2", "#4=1,#2=2", "0 =1", "1.=1"}) {
    std::string error;
    EXPECT_TRUE(ParseKeyframes(text, error).empty()) << "'" << text << "'";
    EXPECT_FALSE(error.empty()) << "'" << text << "'";
  }
  std::string error;
  EXPECT_FALSE(ParseKeyframes("#5=1,0.1=2", error).empty()) << "the two kinds are ordered on the stream's clock";
}

// Frames at 30000/1001: #3 is at 0.1001 s, so the segment from it to 0.2 s
// comes out at 1001/2997 and 2002/2997 of the way (71.4998 rounds down).
TEST(AngleTrackTest, LinearBetweenKeysHeldOutsideThemAndExactlyRounded) {
  const AngleTrack track(Keys("0=-20,#3=15.5,0.2=3"), Ratio{1001, 30000}, Ratio{30000, 1001}, "input 'a'");
  const std::vector<int16_t> expected = {-200, -82, 37, 155, 113, 71, 30, 30};
  for (std::size_t frame = 0; frame < expected.size(); ++frame) {
    EXPECT_EQ(track.TagAt(static_cast<int64_t>(frame)), expected[frame]) << "frame " << frame;
  }
  EXPECT_EQ(track.TagAt(-5), -200) << "the first key's angle before it";
  EXPECT_EQ(track.TagAt(1000000), 30) << "the last key's angle after it";
}

// Halfway between two tags rounds away from zero, as the plug-ins' settings do.
TEST(AngleTrackTest, HalvesRoundAwayFromZero) {
  struct Case {
    const char* keys;
    int16_t middle;
  };
  for (const Case& c : {Case{"#0=0,#2=0.1", 1}, Case{"#0=0,#2=-0.1", -1}, Case{"#0=0.1,#2=0", 1},
                        Case{"#0=-0.1,#2=0", -1}, Case{"#0=-0.1,#2=0.2", 1}, Case{"#0=0.2,#2=-0.1", 1}}) {
    const AngleTrack track(Keys(c.keys), Ratio{1, 25}, Ratio{25, 1}, "input 'a'");
    EXPECT_EQ(track.TagAt(1), c.middle) << c.keys;
  }
}

// A media file's timestamps in its time base (1/90000 here, a variable
// rate): keys in seconds are placed on them; #N at N / the nominal rate.
TEST(AngleTrackTest, TimestampsInATimeBase) {
  const AngleTrack track(Keys("1=0,#75=100"), Ratio{1, 90000}, Ratio{25, 1}, "input 'a.mkv'");
  EXPECT_EQ(track.TagAt(0), 0);
  EXPECT_EQ(track.TagAt(90000), 0);
  EXPECT_EQ(track.TagAt(135000), 250);     // 1.5 s: a quarter of the way to #75, at 3 s
  EXPECT_EQ(track.TagAt(90000 + 180), 1);  // 0.002 s in: one tenth exactly
  EXPECT_EQ(track.TagAt(90000 + 89), 0);   // 0.494 tenths
  EXPECT_EQ(track.TagAt(90000 + 90), 1);   // 0.5 tenths: away from zero
  EXPECT_EQ(track.TagAt(270000), 1000);
}

TEST(AngleTrackTest, KeysTheStreamCannotPlaceAreDataErrors) {
  EXPECT_THROW(AngleTrack(Keys("0=0,1=5"), Ratio{1, 1}, std::nullopt, "input 'a'"), DataError);
  // 0.1 s is frame 2.5 at 25 fps: after #3 on this clock, though both kinds
  // were each in order when read.
  EXPECT_THROW(AngleTrack(Keys("#3=0,0.1=5"), Ratio{1, 25}, Ratio{25, 1}, "input 'a'"), DataError);
}

}  // namespace
