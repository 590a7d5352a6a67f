// How the command treats the files it reads and replaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_fixture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// With no C parameter the frame is 4:2:0: 4 luma bytes, one Cb and one Cr, 6 in all. Both chroma
// samples are 0x80, the neutral value, so a correct run gives back these same 28 bytes and the
// tests can compare the output with this constant.
const std::string kStream = "YUV4MPEG2 W2 H2\nFRAME\n" + std::string(6, '\x80');

TEST_F(CliTest, InputThatIsAFolderIsNamedWithTheReason) {
  std::filesystem::create_directory(Path("folder"));
  const Result run = Run({"--quiet", Path("folder"), Path("out")});
  EXPECT_EQ(run.status, 1);
  // The closing quote is left off, so the check does not fix what follows the path in the message.
  const std::string named = "input '" + Path("folder");
  EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Is a directory"), std::string::npos) << run.err;
  EXPECT_EQ(Files(), std::vector<std::string>{"folder"});
}

// What only a media file takes, on an input that is none: refused by the
// input's name before the output is made.
TEST_F(CliTest, MediaOptionsOnAnInputThatIsNoMediaFileAreRefusedNamingIt) {
  // The content is a valid Y4M stream, so the options alone cause the refusal and not a fault in
  // the input.
  WriteFile("in", kStream);
  for (const auto& option :
       {std::vector<std::string>{"--codec", "ffv1"}, std::vector<std::string>{"--codec-options", "crf=1"},
        std::vector<std::string>{"--stream", "0"}}) {
    std::vector<std::string> args = option;
    args.insert(args.end(), {"--quiet", Path("in"), Path("out")});
    const Result run = Run(args);
    EXPECT_EQ(run.status, 1) << option[0];
    EXPECT_EQ(run.err, "quenlor: --codec, --codec-options and --stream are for media files; input '" + Path("in") +
                           "' is not one\n");
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"in"});
}

// A name like a media file's does not make one: the input is read as Y4M,
// and a build without FFmpeg's libraries says why it tried no other way.
TEST_F(CliTest, InputNamedLikeAMediaFileThatIsNoneIsNoY4mStream) {
  WriteFile("clip.mp4", "not a stream\n");
  const Result run = Run({"--quiet", Path("clip.mp4"), Path("out")});
#ifdef QUENLOR_MEDIA_FILES
  // Empty here: with media support built in, the message ends after the Y4M complaint.
  const std::string why;
#else
  const std::string why = ", and this build reads Y4M only (media files need a build with FFmpeg's libraries)";
#endif
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quenlor: input '" + Path("clip.mp4") + "' is not a YUV4MPEG2 stream" + why + "\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"clip.mp4"});
}

#ifndef _WIN32
mode_t ModeOf(const std::string& path) {
  // EXPECT rather than ASSERT, because a fatal check cannot return from a function that yields a
  // value. If stat fails, the zeroed struct makes the result 0. The mask 07777 drops the file type
  // and keeps the permission, set-id and sticky bits.
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(CliTest, ReplacedFileKeepsItsPermissionBits) {
  WriteFile("in", kStream);
  // With a umask of 022 a file newly created with 0666 would get 0644, which is none of these
  // three, so a replacement that forgot to copy the mode would show.
  for (const mode_t mode : {0600, 0640, 0755}) {
    WriteFile("out", "old");
    ASSERT_EQ(chmod(Path("out").c_str(), mode), 0);
    ASSERT_EQ(Run({"--quiet", Path("in"), Path("out")}).status, 0);
    EXPECT_EQ(ModeOf(Path("out")), mode);
    EXPECT_EQ(ReadFile("out"), kStream);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"in", "out"}));
}

TEST_F(CliTest, ReplacedFileKeepsItsOwnerWhenRunAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  WriteFile("in", kStream);
  WriteFile("out", "old");
  // A file that root creates normally belongs to user 0, so an id of 65534 after the run can come
  // only from carrying the old owner over.
  ASSERT_EQ(chown(Path("out").c_str(), 65534, 65534), 0);
  ASSERT_EQ(Run({"--quiet", Path("in"), Path("out")}).status, 0);
  struct stat st {};
  ASSERT_EQ(stat(Path("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

TEST_F(CliTest, SymbolicLinkIsFollowedAndTheFileItNamesReplaced) {
  WriteFile("in", kStream);
  std::filesystem::create_directory(Path("elsewhere"));
  WriteFile("elsewhere/real", "old");
  ASSERT_EQ(chmod(Path("elsewhere/real").c_str(), 0600), 0);
  // A relative target is resolved from the folder that holds the link, not from the working
  // directory of the process.
  std::filesystem::create_symlink("elsewhere/real", Path("link"));      // relative, as ln -s makes them
  std::filesystem::create_symlink(Path("link"), Path("link-to-link"));  // absolute, and a chain
  for (const char* name : {"link", "link-to-link"}) {
    // Put back before each pass, or the second name would find the result of the first and prove
    // nothing.
    WriteFile("elsewhere/real", "old");
    ASSERT_EQ(Run({"--quiet", Path("in"), Path(name)}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
    EXPECT_EQ(ReadFile("elsewhere/real"), kStream) << name;
    EXPECT_EQ(ModeOf(Path("elsewhere/real")), 0600u);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"elsewhere", "in", "link", "link-to-link"}));
  // Files() shows the subfolder by name without its content, so its entries are counted here. One
  // entry means that no temporary file stayed beside the real target. The {} becomes the end
  // iterator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("elsewhere")), {}), 1);
}

TEST_F(CliTest, DanglingSymbolicLinkCreatesTheFileItNames) {
  WriteFile("in", kStream);
  std::filesystem::create_symlink("made", Path("link"));
  ASSERT_EQ(Run({"--quiet", Path("in"), Path("link")}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
  EXPECT_EQ(ReadFile("made"), kStream);
}

TEST_F(CliTest, SymbolicLinkLoopIsRefusedWithTheReason) {
  WriteFile("in", kStream);
  // a leads to b and b back to a, so resolving either one never reaches a file.
  std::filesystem::create_symlink("b", Path("a"));
  std::filesystem::create_symlink("a", Path("b"));
  const Result run = Run({"--quiet", Path("in"), Path("a")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quenlor: cannot open output '" + Path("a") + "': Too many levels of symbolic links\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("a")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("b")));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a", "b", "in"}));
}

TEST_F(CliTest, LongestLegalOutputNameIsWritten) {
  WriteFile("in", kStream);
  // Common file systems allow 255 bytes in a name. At 255 nothing can be added to the target's
  // name to form a temporary one, and at 245 ten more characters just fit.
  for (const std::size_t length : {245, 255}) {
    const std::string name(length, 'o');
    const Result run = Run({"--quiet", Path("in"), Path(name)});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(name), kStream);
  }
}

// A descriptor the caller holds, by each of its names: the stream goes through
// it at its offset, so what the caller writes next follows the stream.
TEST_F(CliTest, DescriptorNameWritesThroughTheCallersDescriptor) {
  WriteFile("in", kStream);
  // Opened without O_CLOEXEC, so the descriptor stays open across an exec and keeps its number.
  const int fd = open(Path("shared").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string number = std::to_string(fd);
  std::filesystem::create_symlink("/dev/fd/" + number, Path("link"));
  const std::vector<std::string> names = {"/dev/fd/" + number, "/proc/self/fd/" + number, Path("link")};
  // Grows by 36 bytes a pass: 4 of head, 28 of stream, 4 of tail. Comparing the whole file each
  // time shows that no pass truncated it or wrote from offset 0 over earlier passes.
  std::string expected;
  for (const std::string& name : names) {
    ASSERT_EQ(write(fd, "head", 4), 4);
    const Result run = Run({"--quiet", Path("in"), name});
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    ASSERT_EQ(write(fd, "tail", 4), 4);
    expected += "head" + kStream + "tail";
    EXPECT_EQ(ReadFile("shared"), expected) << name;
  }
  close(fd);
  EXPECT_EQ(Files(), (std::vector<std::string>{"in", "link", "shared"}));
}

TEST_F(CliTest, DescriptorThatIsNotOpenIsRefused) {
  WriteFile("in", kStream);
  const int unused = 900;
  // The test rests on 900 being closed in this process; F_GETFD returns -1 for a descriptor that
  // is not open.
  ASSERT_EQ(fcntl(unused, F_GETFD), -1);
  const Result run = Run({"--quiet", Path("in"), "/dev/fd/900"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quenlor: cannot open output '/dev/fd/900': descriptor 900 is not open\n");
  EXPECT_EQ(ReadFile("in"), kStream);
}

TEST_F(CliTest, TheInputsOwnFileWrittenInPlaceIsRefused) {
  WriteFile("in", kStream);
  // No O_TRUNC, so the input is still whole when the run starts. Writing through this descriptor
  // would append to the very file being read.
  const int fd = open(Path("in").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  const std::string name = "/dev/fd/" + std::to_string(fd);
  const Result run = Run({"--quiet", Path("in"), name});
  close(fd);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quenlor: input '" + Path("in") + "' is the output '" + name + "'\n");
  EXPECT_EQ(ReadFile("in"), kStream);
  // By its own name it is replaced, as any file is.
  const Result replaced = Run({"--quiet", Path("in"), Path("in")});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(ReadFile("in"), kStream);
  EXPECT_EQ(Files(), std::vector<std::string>{"in"});
}

// A character device read and written holds nothing to overwrite (nor do a
// terminal's two directions): it is no input written onto itself.
TEST_F(CliTest, CharacterDeviceAsInputAndOutputIsNoSameFile) {
  // Reading /dev/null ends at once, so the complaint about empty input shows that the run got past
  // the check for input and output being the same file.
  const Result run = Run({"--quiet", "/dev/null", "/dev/null"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quenlor: input '/dev/null' is empty, not a YUV4MPEG2 stream\n");
}

TEST_F(CliTest, FullDeviceNamesThePathTheReasonAndTheFrame) {
  // Three 4:4:4 frames of 196608 bytes each, far more than a small write buffer holds. Linux's
  // /dev/full refuses writes with ENOSPC.
  std::string in = "YUV4MPEG2 W256 H256 C444\n";
  for (int f = 0; f < 3; ++f) in += "FRAME\n" + std::string(256 * 256 * 3, '\x80');
  WriteFile("in", in);
  const Result run = Run({"--quiet", Path("in"), "/dev/full"});
  EXPECT_EQ(run.status, 1);
  // The text is compared up to "at ", which leaves open where in the stream the failure is
  // noticed.
  EXPECT_NE(run.err.find("cannot write output '/dev/full' at "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
}
#endif

}  // namespace
