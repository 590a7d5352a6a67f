/*
 * Gives each test a folder of its own under the system's temporary directory and runs the command
 * inside the test process with stderr captured. A test writes its inputs by bare name, hands Run
 * the full paths from Path, then checks the exit status, the messages and what is left in the
 * folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cli/quenlor_cli.h"

// A scratch folder per test, and the command run in-process as a user runs it.
class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device entropy;
    dir_ = std::filesystem::temp_directory_path() / ("quenlor-cli-" + std::to_string(entropy()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Binary mode, so that a newline stays one byte on Windows too; the stream closes as the
  // statement ends, so a Run that follows finds the whole file.
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  // Nothing but the named files is left in the folder: no temporaries.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order; sorted, the names compare with a plain list.
    std::sort(names.begin(), names.end());
    return names;
  }

  struct Result {
    int status;
    std::string err;
  };
  Result Run(std::vector<std::string> args) const {
    testing::internal::CaptureStderr();
    const int status = RunQuenlor(args);
    return Result{status, testing::internal::GetCapturedStderr()};
  }

 private:
  std::filesystem::path dir_;
};
