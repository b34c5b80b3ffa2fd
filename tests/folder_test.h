#ifndef DEPKEEP_TESTS_FOLDER_TEST_H_
#define DEPKEEP_TESTS_FOLDER_TEST_H_

// A test fixture with a fresh folder of its own, removed after the test,
// and the file helpers that tests on files share.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace depkeep {

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    pattern += "/depkeep_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes `content` to the file `name` of the folder; returns its path.
  std::string write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
    return path(name);
  }

  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

  static bool exists(const std::string& file) {
    struct stat info {};
    return stat(file.c_str(), &info) == 0;
  }

  // The names in `folder`.
  static std::set<std::string> entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::string dir_;
};

}  // namespace depkeep

#endif  // DEPKEEP_TESTS_FOLDER_TEST_H_
