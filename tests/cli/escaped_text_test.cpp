// What a message may show of text from the command line, the environment or
// a file name.
#include "cli/escaped_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/cli/cli_fixture.h"

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapedTextTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedTextTest, ShowsValidTextAndEscapesTheRest) {
  EXPECT_EQ(EscapedText(GetParam().text), GetParam().shown);
  // Escaped once more, nothing changes: a message escaped at its making may
  // pass the same way on its way out.
  EXPECT_EQ(EscapedText(GetParam().shown), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapedTextTest,
    testing::Values(
        EscapeCase{"Ascii", "a b/c.y4m \\x", "a b/c.y4m \\x"},
        EscapeCase{"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.y4m", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.y4m"},
        EscapeCase{"FourByte", "\xF0\x9F\x8E\xA5 \xF4\x8F\xBF\xBF", "\xF0\x9F\x8E\xA5 \xF4\x8F\xBF\xBF"},
        EscapeCase{"LatinAndNoBreakSpace", "\xC3\xA9\xC2\xA0", "\xC3\xA9\xC2\xA0"},
        EscapeCase{"TitleSequence", "--\x1B]0;PWNED\x07", "--\\x1B]0;PWNED\\x07"},
        EscapeCase{"LineBreaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
        EscapeCase{"Delete",
                   "a\x7F"
                   "b",
                   "a\\x7Fb"},
        EscapeCase{"LoneCsiByte",
                   "\x9B"
                   "2J",
                   "\\x9B2J"},
        EscapeCase{"C1ControlsInUtf8",
                   "\xC2\x80\xC2\x9B"
                   "2J\xC2\x9F",
                   "\\xC2\\x80\\xC2\\x9B2J\\xC2\\x9F"},
        EscapeCase{"Overlong", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF\\xF0\\x80\\x80\\xAF"},
        EscapeCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        EscapeCase{"BeyondUnicode", "\xF4\x90\x80\x80\xF5\x80", "\\xF4\\x90\\x80\\x80\\xF5\\x80"},
        EscapeCase{"CutSequences",
                   "\xE6\x97"
                   "a\xE6",
                   "\\xE6\\x97a\\xE6"},
        EscapeCase{"LoneContinuation",
                   "a\x80"
                   "b",
                   "a\\x80b"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// The command's own lines: what it shows of the command line, the environment
// and file names cannot drive the terminal.
// Whether a line (its newline aside) holds a control character or a byte that
// starts no character: decoded here by lead bytes alone, which is enough to
// find them.
bool HasRawControl(const std::string& line) {
  const std::size_t end = line.size() - (!line.empty() && line.back() == '\n');
  for (std::size_t k = 0; k < end;) {
    const auto lead = static_cast<unsigned char>(line[k]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || k + length > end) return true;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t j = 1; j < length; ++j) {
      const auto next = static_cast<unsigned char>(line[k + j]);
      if ((next & 0xC0) != 0x80) return true;
      code = code << 6 | (next & 0x3F);
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return true;
    k += length;
  }
  return false;
}

TEST_F(CliTest, UnknownOptionsAreShownEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"--\x1B]0;PWNED\x07", "--\\x1B]0;PWNED\\x07"},
      {"-\x9B"
       "2J",
       "-\\x9B2J"},
      {"--\xC2\x9B"
       "2J",
       "--\\xC2\\x9B2J"},
      {"--\xE6\x97\xA5", "--\xE6\x97\xA5"},
  };
  for (const auto& [arg, shown] : cases) {
    const Result run = Run({arg, "a", "b"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "quenlor: unknown option '" + shown + "' (see quenlor --help)\n");
  }
}

TEST_F(CliTest, KeyframesAsTypedAreShownEscaped) {
  const Result run = Run({"--keyframes", "0=1,\x1B[2J=\xC3", "a", "b"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "quenlor: --keyframes takes TIME=ANGLE,... with TIME in seconds or as #FRAME and ANGLE in degrees from -200 "
      "to 200 in steps of 0.1; '\\x1B[2J=\\xC3' is not one (see quenlor --help)\n");
}

TEST_F(CliTest, FileNamesAreShownEscapedAndUtf8AsItIs) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x9B"
       "1;1H.y4m",
       "\\x9B1;1H.y4m"},
      {"a\x1B[2J\x7F.y4m", "a\\x1B[2J\\x7F.y4m"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.y4m", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.y4m"},
  };
  // The name's bytes as they are: a path object would convert them on Windows.
  const std::string folder = Path("");
  for (const auto& [name, shown] : cases) {
    const Result run = Run({"--quiet", folder + name, Path("out")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("quenlor: cannot open input '" + folder + shown + "': ", 0), 0u) << run.err;
    EXPECT_FALSE(HasRawControl(run.err)) << run.err;
  }
}

// QUENLOR_CPU set for one case; what it was (a forced rerun's level) comes
// back after it, so the cases that follow run at that level.
class ForcedCpu {
 public:
  explicit ForcedCpu(const char* value) {
    const char* before = std::getenv("QUENLOR_CPU");
    if (before != nullptr) before_ = before;
    Set(value);
  }
  ~ForcedCpu() {
    if (before_) {
      Set(before_->c_str());
    } else {
#ifdef _WIN32
      _putenv_s("QUENLOR_CPU", "");
#else
      unsetenv("QUENLOR_CPU");
#endif
    }
  }
  ForcedCpu(const ForcedCpu&) = delete;
  ForcedCpu& operator=(const ForcedCpu&) = delete;

 private:
  static void Set(const char* value) {
#ifdef _WIN32
    _putenv_s("QUENLOR_CPU", value);
#else
    setenv("QUENLOR_CPU", value, 1);
#endif
  }
  std::optional<std::string> before_;
};

TEST_F(CliTest, TheEnvironmentsValueIsShownEscaped) {
  WriteFile("in", "YUV4MPEG2 W2 H2\nFRAME\n" + std::string(6, '\x80'));
  // ASCII controls only: Windows passes other bytes through its code page.
  const ForcedCpu forced("\x1B]0;PWNED\x07\x7F");
  const Result run = Run({"--quiet", Path("in"), Path("out")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("\\x1B]0;PWNED\\x07\\x7F"), std::string::npos) << run.err;
  EXPECT_FALSE(HasRawControl(run.err)) << run.err;
  EXPECT_EQ(Files(), std::vector<std::string>{"in"});
}

}  // namespace
