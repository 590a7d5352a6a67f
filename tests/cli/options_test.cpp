/*
 * Checks how arguments become a run, a help or version request, or a usage error, and how the
 * messages' language and the usable CPU count are chosen. Table-driven tests give the parser whole
 * argument lists, while the locale and quota tests pass values straight to the functions, so
 * neither depends on the machine's settings. The Linux affinity test is the exception: it narrows
 * the running thread's CPU mask and puts it back before it checks the result.
 */
#include "cli/options.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <vector>

#include "cli/readout_utf8.h"
#include "cli/usable_cpus.h"

#include <gtest/gtest.h>

namespace {

// One set of options and the angle they should give, in tenths of a degree: 12.5 is 125.
struct SettingCase {
  std::vector<std::string> args;
  int16_t tag;
};

class ParseSettingTest : public testing::TestWithParam<SettingCase> {};

TEST_P(ParseSettingTest, GivesTheTag) {
  std::vector<std::string> args = GetParam().args;
  // The two file operands are added here, after the options, so the table rows hold the options
  // alone.
  args.insert(args.end(), {"in", "out"});
  const ParsedCommandLine parsed = ParseCommandLine(args);
  // Stops here on a refusal, with the parser's message, as the options are only worth checking for
  // a run.
  ASSERT_EQ(parsed.kind, ParsedCommandLine::Kind::kRun) << parsed.error;
  EXPECT_EQ(parsed.options.tag, GetParam().tag);
  EXPECT_EQ(parsed.options.input, "in");
  EXPECT_EQ(parsed.options.output, "out");
}

// --hue and --fine add up as the track bars do (10 x hue + fine, each sign its
// own), in either order; the last of a repeated option counts.
INSTANTIATE_TEST_SUITE_P(Table, ParseSettingTest,
                         testing::Values(SettingCase{{}, 0}, SettingCase{{"--hue", "12", "--fine", "5"}, 125},
                                         SettingCase{{"--fine", "5", "--hue", "12"}, 125},
                                         SettingCase{{"--hue", "-12", "--fine", "5"}, -115},
                                         SettingCase{{"--hue=-180", "--fine=-200"}, -2000},
                                         SettingCase{{"--hue=180", "--fine=200"}, 2000},
                                         SettingCase{{"--fine", "+200"}, 200}, SettingCase{{"--hue", "7"}, 70},
                                         SettingCase{{"--hue", "7", "--hue", "9"}, 90},
                                         SettingCase{{"--angle", "12.5"}, 125}, SettingCase{{"--angle", "-0.5"}, -5},
                                         SettingCase{{"--angle=-200"}, -2000}, SettingCase{{"--angle", "200.0"}, 2000},
                                         SettingCase{{"--angle", "12.50"}, 125}, SettingCase{{"--angle", ".3"}, 3},
                                         SettingCase{{"--angle", "-17.7"}, -177}));

class UsageErrorTest : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(UsageErrorTest, IsRefused) {
  const ParsedCommandLine parsed = ParseCommandLine(GetParam());
  EXPECT_EQ(parsed.kind, ParsedCommandLine::Kind::kUsageError);
  EXPECT_FALSE(parsed.error.empty());
}

// Many rows sit one step past a limit (181 for --hue, 201 for --fine, 200.1 for --angle, 257 for
// --threads). 12.55 is refused for its half step, where 12.50 passes in the table above. --angle,
// --keyframes and the --hue/--fine pair exclude one another, whichever comes first. In the row
// with a bare --keyframes, "in" would be taken as its value, and the last row's --hue has no value
// left to take.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrorTest,
    testing::Values(
        std::vector<std::string>{"in"}, std::vector<std::string>{"in", "out", "more"},
        std::vector<std::string>{"--hue", "181", "in", "out"}, std::vector<std::string>{"--hue", "-181", "in", "out"},
        std::vector<std::string>{"--fine", "201", "in", "out"}, std::vector<std::string>{"--hue", "1.5", "in", "out"},
        std::vector<std::string>{"--hue", "", "in", "out"}, std::vector<std::string>{"--angle", "12.55", "in", "out"},
        std::vector<std::string>{"--angle", "200.1", "in", "out"},
        std::vector<std::string>{"--angle", "abc", "in", "out"},
        std::vector<std::string>{"--angle", "5", "--hue", "3", "in", "out"},
        std::vector<std::string>{"--fine", "3", "--angle", "5", "in", "out"},
        std::vector<std::string>{"--raw-yc", "0x10", "in", "out"},
        std::vector<std::string>{"--keyframes", "0=1", "--angle", "2", "in", "out"},
        std::vector<std::string>{"--hue", "2", "--keyframes", "0=1", "in", "out"},
        std::vector<std::string>{"--keyframes", "0=1,0=2", "in", "out"},
        std::vector<std::string>{"--keyframes", "in", "out"}, std::vector<std::string>{"--raw-yc", "10", "in", "out"},
        std::vector<std::string>{"--raw-yc", "4x-2", "in", "out"},
        std::vector<std::string>{"--threads", "0", "in", "out"},
        std::vector<std::string>{"--threads", "257", "in", "out"},
        std::vector<std::string>{"--threads", "two", "in", "out"}, std::vector<std::string>{"--bogus", "in", "out"},
        std::vector<std::string>{"-x", "in", "out"}, std::vector<std::string>{"in", "out", "--hue"}));

TEST(ParseCommandLineTest, DashIsStandardStreamAndHelpWins) {
  const ParsedCommandLine pipes = ParseCommandLine({"--raw-yc", "4x2", "--no-memo", "--quiet", "-", "-"});
  ASSERT_EQ(pipes.kind, ParsedCommandLine::Kind::kRun);
  EXPECT_EQ(pipes.options.input, "-");
  EXPECT_EQ(pipes.options.output, "-");
  EXPECT_TRUE(pipes.options.no_memo);
  EXPECT_TRUE(ParseCommandLine({"--no-cache", "a", "b"}).options.no_memo);  // the older name
  EXPECT_FALSE(ParseCommandLine({"a", "b"}).options.no_memo);
  EXPECT_TRUE(pipes.options.quiet);
  EXPECT_EQ(pipes.options.raw_yc->w, 4);
  EXPECT_EQ(pipes.options.raw_yc->h, 2);
  // Zero is what the options hold when --threads is not given; typed as a value it is refused, as
  // the usage table shows.
  EXPECT_EQ(pipes.options.threads, 0);  // all cores
  EXPECT_EQ(ParseCommandLine({"--threads", "3", "a", "b"}).options.threads, 3);
  EXPECT_EQ(ParseCommandLine({"--help"}).kind, ParsedCommandLine::Kind::kHelp);
  EXPECT_EQ(ParseCommandLine({"-h"}).kind, ParsedCommandLine::Kind::kHelp);
  // Help wins even between operands, and in the two lines above it needs no operands at all.
  EXPECT_EQ(ParseCommandLine({"a", "-h", "b"}).kind, ParsedCommandLine::Kind::kHelp);
  EXPECT_EQ(ParseCommandLine({"--", "-h", "b"}).options.input, "-h");  // a file's name after --
  EXPECT_FALSE(pipes.options.keep_partial);
  EXPECT_TRUE(ParseCommandLine({"--keep-partial", "a", "b"}).options.keep_partial);
  EXPECT_EQ(ParseCommandLine({"--keyframes", "0=1,#5=-2.5", "a", "b"}).options.keyframes.size(), 2u);
  // Only the first = parts the option from its value, so the key's own = survives: the value is
  // 0=1, one key.
  EXPECT_EQ(ParseCommandLine({"--keyframes=0=1", "a", "b"}).options.keyframes.size(), 1u);
  EXPECT_EQ(ParseCommandLine({"--version"}).kind, ParsedCommandLine::Kind::kVersion);
}

// The messages' locale as POSIX picks it: the first variable set and not empty.
TEST(JapaneseMessagesTest, FollowsTheFirstLocaleVariableThatIsSet) {
  // A null pointer stands for a variable that is not set, an empty string for one set to nothing;
  // both pass the choice on to the next variable.
  struct Case {
    const char *lc_all, *lc_messages, *lang;
    bool japanese;
  };
  // C in the first variable settles it against a Japanese LANG, while two empty ones let LANG
  // decide. jv_ID guards against a match on the first letter alone.
  for (const Case& c : {Case{nullptr, nullptr, nullptr, false}, Case{nullptr, nullptr, "ja_JP.UTF-8", true},
                        Case{nullptr, nullptr, "ja", true}, Case{nullptr, "ja_JP.eucJP", "en_US.UTF-8", true},
                        Case{"C", nullptr, "ja_JP.UTF-8", false}, Case{"", "", "ja_JP.UTF-8", true},
                        Case{"ja_JP.UTF-8", "en_US", "en_US", true}, Case{nullptr, nullptr, "jv_ID", false},
                        Case{nullptr, nullptr, "de_DE.UTF-8", false}, Case{nullptr, nullptr, "C.UTF-8", false}}) {
    EXPECT_EQ(JapaneseMessages(c.lc_all, c.lc_messages, c.lang), c.japanese)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// A cgroup's cpu.max ("QUOTA PERIOD" in microseconds) as whole CPUs, rounded up.
TEST(CpuQuotaTest, CpuMaxGivesTheCpusRoundedUp) {
  // Zero CPUs means no limit was found, whether the text says max or cannot be used.
  struct Case {
    const char* text;
    int cpus;
  };
  // 150000 of 100000 is 1.5 CPUs, so 2; 50000 is half a CPU and still gives 1. A missing period, a
  // negative quota, a zero period and an exponent all give 0.
  for (const Case& c : {Case{"max 100000\n", 0}, Case{"400000 100000\n", 4}, Case{"150000 100000", 2},
                        Case{"50000 100000\n", 1}, Case{"100000 100000", 1}, Case{"", 0}, Case{"400000", 0},
                        Case{"-1 100000", 0}, Case{"400000 0", 0}, Case{"4e5 100000", 0}}) {
    EXPECT_EQ(CpusOfCpuMax(c.text), c.cpus) << c.text;
  }
  EXPECT_EQ(CpusOfQuota(-1, 100000), 0);  // cgroup v1's "no limit"
  // 2.5 CPUs, rounded up as for the text form.
  EXPECT_EQ(CpusOfQuota(250000, 100000), 3);
}

#ifdef __linux__
// The default thread count follows the affinity the process runs under
// (taskset); the quota of the group it runs in can only lower it.
TEST(UsableCpusTest, FollowsTheAffinity) {
  // Kept for the whole test: it is the mask to go back to after each narrowing.
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  // The allowed CPUs' numbers need not start at 0 or be consecutive, so they are listed here and
  // the narrower masks are drawn from the list.
  for (int k = 0; k < CPU_SETSIZE; ++k) {
    if (CPU_ISSET(k, &allowed)) cpus.push_back(k);
  }
  const int all = UsableCpus();
  // At most, not equal: a cgroup quota may bring the count below the affinity's.
  EXPECT_LE(all, static_cast<int>(cpus.size()));
  for (const int count : {1, 2}) {
    // A machine or container that allows one CPU cannot try a mask of two.
    if (count > static_cast<int>(cpus.size())) continue;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int k = 0; k < count; ++k) CPU_SET(cpus[k], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    const int usable = UsableCpus();
    // Put back before the check, so the next round and later tests start from the full mask
    // whatever the result.
    sched_setaffinity(0, sizeof allowed, &allowed);
    // The smaller of the two, as the quota still holds under a narrowed mask: with a quota of one
    // CPU, all is 1 and a mask of two must also give 1.
    EXPECT_EQ(usable, std::min(count, all)) << count;
  }
}
#endif

}  // namespace
