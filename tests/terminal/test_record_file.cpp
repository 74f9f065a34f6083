// The record file on a real file system: created 0600, appended to and never truncated,
// each record whole and flushed; a path that cannot be opened says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "terminal/record_file.h"

namespace glx {
namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/glx-record-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/record.txt";
  }
  void TearDown() override {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  std::string contents() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

TEST_F(RecordFileTest, CreatedPrivateAndAppendedAcrossOpenings) {
  const mode_t old = ::umask(0);  // the mode is the program's own, not the umask's luck
  std::string why;
  {
    auto f = RecordFile::open(path_, why);
    ::umask(old);
    ASSERT_TRUE(f) << why;
    EXPECT_TRUE(f->append("first\n\n"));
  }
  struct stat st{};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    auto f = RecordFile::open(path_, why);
    ASSERT_TRUE(f) << why;
    EXPECT_TRUE(f->append("second\n"));
    EXPECT_TRUE(f->failure().empty());
  }
  EXPECT_EQ(contents(), "first\n\nsecond\n") << "the bytes as given, and no more";
}

TEST_F(RecordFileTest, APathThatCannotBeOpenedSaysWhy) {
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {dir_ + "/no/such/dir/record.txt", "No such file or directory"},
      {dir_, "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(RecordFile::open(c.path, why), nullptr) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
}

TEST_F(RecordFileTest, AFailedWriteIsKept) {
  // /dev/full takes the open and refuses every byte, as a full disk does
  std::string why;
  auto f = RecordFile::open("/dev/full", why);
  ASSERT_TRUE(f) << why;
  EXPECT_FALSE(f->append("lost\n"));
  EXPECT_EQ(f->failure(), "No space left on device");
}

}  // namespace
}  // namespace glx
