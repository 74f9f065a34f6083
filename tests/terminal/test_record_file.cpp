// The record file on a real file system: created 0600, appended to and never truncated;
// each record whole or absent, kept after a failed write and written with the next; a file
// found ending inside a record marked so; the name followed when the file is removed; the
// safe open's refusals, and the special files that take records as they come.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "terminal/record_file.h"
#include "tests/support/temp_dir.h"

namespace glx {
namespace {

const RecordFile::Format kText{"\n\n", "\n[cut]\n\n"};
const RecordFile::Format kLines{"\n", "\n"};

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    path_ = dir_ / "record.txt";
  }
  std::string contents(const std::string& path) const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string contents() const { return contents(path_); }
  void put(const std::string& path, const std::string& text, mode_t mode) const {
    std::ofstream(path) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  std::unique_ptr<RecordFile> open(const RecordFile::Format& format = kText) {
    std::string why;
    auto f = RecordFile::open(path_, format, why);
    EXPECT_TRUE(f) << why;
    return f;
  }
  test::TempDir dir_{"record"};
  std::string path_;
};

TEST_F(RecordFileTest, CreatedPrivateAndAppendedAcrossOpenings) {
  const mode_t old = ::umask(0);  // the mode is the program's own, not the umask's luck
  {
    auto f = open();
    ::umask(old);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->append("first\n\n"));
  }
  struct stat st{};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    auto f = open();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->append("second\n\n"));
    EXPECT_EQ(f->unwritten(), 0);
    EXPECT_TRUE(f->failure().empty());
  }
  EXPECT_EQ(contents(), "first\n\nsecond\n\n") << "exactly the bytes given, no line of ours";
}

TEST_F(RecordFileTest, AFileEndingInsideARecordGetsTheFormatsLineFirst) {
  struct Case {
    RecordFile::Format format;
    std::string before;
    bool cut;
  } cases[] = {
      {kText, "", false},
      {kText, "one\n\n", false},
      {kText, "one\n\ntwo, cut he", true},
      {kText, "one\n\ntwo\n", true},
      {kLines, "{\"a\":1}\n", false},
      {kLines, "{\"a\":1}\n{\"b\":", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    put(path_, c.before, 0600);
    auto f = open(c.format);
    ASSERT_TRUE(f);
    const std::string record = "next" + c.format.end;
    ASSERT_TRUE(f->append(record));
    ASSERT_TRUE(f->append(record));
    EXPECT_EQ(contents(), c.before + (c.cut ? c.format.after_cut : "") + record + record);
  }
}

// A size limit (ulimit -f) refuses the write part-way, as a full disk does: the part that
// went in is taken back, and the record waits for room.
TEST_F(RecordFileTest, AWriteRefusedPartWayIsTakenBackAndKeptForTheNext) {
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;  // as the terminal sets it: the write fails instead
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);

  auto f = open();
  ASSERT_TRUE(f);
  const std::string first = "first " + std::string(300, 'x') + "\n\n";
  const std::string second = "second " + std::string(300, 'y') + "\n\n";
  const std::string third = "third\n\n";
  ASSERT_TRUE(f->append(first));
  rlimit small = before;
  small.rlim_cur = 500;  // room for the first and part of the second
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool second_written = f->append(second);
  const std::string while_limited = contents();
  const int unwritten = f->unwritten();
  const std::string failure = f->failure();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  ::sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(second_written);
  EXPECT_EQ(while_limited, first) << "not a byte of the second";
  EXPECT_EQ(unwritten, 1);
  EXPECT_EQ(failure, "File too large");
  // Room again: the second goes in with the third, in order, each whole, and only once.
  EXPECT_TRUE(f->append(third));
  EXPECT_EQ(contents(), first + second + third);
  EXPECT_TRUE(f->append(third));
  EXPECT_EQ(contents(), first + second + third + third);
  EXPECT_EQ(f->unwritten(), 0);
  EXPECT_TRUE(f->failure().empty());
}

TEST_F(RecordFileTest, EachRecordGoesToTheFileTheNameNamesThen) {
  auto f = open();
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->append("one\n\n"));
  // Removed (or rotated away): the name is opened again, private as before.
  const std::string moved = dir_ / "moved.txt";
  ASSERT_EQ(::rename(path_.c_str(), moved.c_str()), 0);
  ASSERT_TRUE(f->append("two\n\n"));
  EXPECT_EQ(contents(moved), "one\n\n");
  EXPECT_EQ(contents(), "two\n\n");
  struct stat st{};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Replaced by a symbolic link: refused and said, the record kept, the target untouched.
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_EQ(::symlink(moved.c_str(), path_.c_str()), 0);
  EXPECT_FALSE(f->append("three\n\n"));
  EXPECT_EQ(f->unwritten(), 1);
  EXPECT_NE(f->failure().find("the file was removed or replaced"), std::string::npos) << f->failure();
  EXPECT_NE(f->failure().find("symbolic link"), std::string::npos) << f->failure();
  EXPECT_EQ(contents(moved), "one\n\n");
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  ASSERT_TRUE(f->append("four\n\n"));
  EXPECT_EQ(contents(), "three\n\nfour\n\n");
}

TEST_F(RecordFileTest, RefusedFilesAreLeftAsTheyWere) {
  const std::string target = dir_ / "target.txt";
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* why;
    bool needs_root;
  } cases[] = {
      {"a symbolic link to a file of ours",
       [&] { put(target, "kept\n", 0600); ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0); },
       "symbolic link", false},
      {"a dangling symbolic link", [&] { ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0); },
       "symbolic link", false},
      {"writable by the group", [&] { put(path_, "kept\n", 0620); }, "writable by group or others", false},
      {"writable by others", [&] { put(path_, "kept\n", 0606); }, "writable by group or others", false},
      {"another user's", [&] { put(path_, "kept\n", 0666); ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0); },
       "another user's", true},
      {"a folder", [&] { ::mkdir(path_.c_str(), 0700); }, "Is a directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a file away
    ::unlink(target.c_str());
    ::unlink(path_.c_str());
    ::rmdir(path_.c_str());
    c.plant();
    const std::string before = contents(path_), target_before = contents(target);
    std::string why;
    EXPECT_EQ(RecordFile::open(path_, kText, why), nullptr);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(contents(path_), before);
    EXPECT_EQ(contents(target), target_before);
    struct stat st{};
    EXPECT_FALSE(::stat(target.c_str(), &st) == 0 && st.st_size == 0) << "no target created";
  }
}

TEST_F(RecordFileTest, SpecialFilesTakeRecordsAsTheyCome) {
  std::string why;
  // /dev/null and a FIFO with a reader: no flush to refuse, no failure.
  auto null = RecordFile::open("/dev/null", kText, why);
  ASSERT_TRUE(null) << why;
  EXPECT_TRUE(null->append("gone\n\n"));
  EXPECT_TRUE(null->append("gone\n\n"));
  EXPECT_EQ(null->unwritten(), 0);

  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(RecordFile::open(fifo, kText, why), nullptr) << "no reader: an error, not a hang";
  EXPECT_NE(why.find("a FIFO with no reader"), std::string::npos) << why;

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto f = RecordFile::open(fifo, kText, why);
  ASSERT_TRUE(f) << why;
  EXPECT_TRUE(f->append("one\n\n"));
  EXPECT_TRUE(f->append("two\n\n"));
  char buf[64];
  const ssize_t n = ::read(reader, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), "one\n\ntwo\n\n");
  // The reader gone: the write fails (no SIGPIPE ends us) and the record is kept.
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  ::close(reader);
  EXPECT_FALSE(f->append("three\n\n"));
  ::sigaction(SIGPIPE, &old, nullptr);
  EXPECT_EQ(f->unwritten(), 1);
  EXPECT_EQ(f->failure(), "Broken pipe");
}

}  // namespace
}  // namespace glx
