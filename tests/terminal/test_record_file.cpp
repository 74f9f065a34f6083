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
#include <atomic>
#include <chrono>
#include <thread>

#include "terminal/json_line.h"
#include "terminal/record_file.h"
#include "tests/support/temp_dir.h"

namespace glx {
namespace {

const RecordFile::Format kText{"\n\n", "\n[cut]\n\n", nullptr, "not ours: text"};
const RecordFile::Format kLines{"\n", "\n", is_questionnaire_response_line, "not ours: lines"};
// A line the structured format takes as a record of its own.
const std::string kResource = R"({"resourceType":"QuestionnaireResponse","id":"a-1","item":[{"linkId":"1"}]})";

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
  // Another writer's descriptor of its own.
  static void append_to(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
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

// At the open, a file that is not empty must end in records of the format's own; else it is
// refused and left byte for byte as it was.
TEST_F(RecordFileTest, TheOpenTakesOnlyAFileEndingInRecordsOfOurs) {
  struct Case {
    const char* name;
    const RecordFile::Format& format;
    std::string before;
    bool taken;
    const char* first;  // what goes before the next record when taken
  } cases[] = {
      {"text: empty", kText, "", true, ""},
      {"text: a record", kText, "one\n\n", true, ""},
      {"text: the cut line", kText, "one\n[cut]\n\n", true, ""},
      {"text: cut inside a record", kText, "one\n\ntwo, cut he", false, ""},
      {"text: a line's end only", kText, "one\n\ntwo\n", false, ""},
      {"text: /etc/passwd", kText, "root:x:0:0:root:/root:/bin/bash\n", false, ""},
      {"lines: a resource", kLines, kResource + "\n", true, ""},
      {"lines: two", kLines, kResource + "\n" + kResource + "\n", true, ""},
      {"lines: a resource without its line's end", kLines, kResource, true, "\n"},
      {"lines: cut inside a resource", kLines, kResource + "\n{\"resourceType\":", false, ""},
      {"lines: /etc/passwd", kLines, "root:x:0:0:root:/root:/bin/bash\n", false, ""},
      {"lines: another resource", kLines, "{\"resourceType\":\"Patient\"}\n", false, ""},
      {"lines: not JSON", kLines, "{\"resourceType\":\"QuestionnaireResponse\",}\n", false, ""},
      {"lines: a blank line last", kLines, kResource + "\n\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(path_, c.before, 0600);
    std::string why;
    auto f = RecordFile::open(path_, c.format, why);
    ASSERT_EQ(f != nullptr, c.taken) << why;
    if (!c.taken) {
      EXPECT_EQ(why, c.format.not_ours);
      EXPECT_EQ(contents(), c.before) << "left as it was";
      continue;
    }
    const std::string record = (&c.format == &kLines ? kResource : "next") + c.format.end;
    ASSERT_TRUE(f->append(record));
    ASSERT_TRUE(f->append(record));
    EXPECT_EQ(contents(), c.before + c.first + record + record);
  }
}

// Another writer between two appends (bytes appended by another descriptor, the file cut):
// the next record starts on a line of its own, after the format's line where the file no
// longer ends as a record does.
TEST_F(RecordFileTest, AFileChangedBetweenTwoAppendsIsMetAsAtTheOpen) {
  const std::string text_record = "record\n\n";
  const std::string line_record = kResource + "\n";
  struct Case {
    const char* name;
    const RecordFile::Format& format;
    std::function<void(const std::string& path)> between;
    std::string expected;  // the whole file after two appends with the change between
  } cases[] = {
      {"text: junk appended", kText, [](const std::string& p) { append_to(p, "junk"); },
       text_record + "junk" + kText.after_cut + text_record},
      {"text: a line appended", kText, [](const std::string& p) { append_to(p, "a line\n"); },
       text_record + "a line\n" + kText.after_cut + text_record},
      {"text: a whole record appended", kText, [](const std::string& p) { append_to(p, "other\n\n"); },
       text_record + "other\n\n" + text_record},
      {"text: cut inside the record", kText, [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 3), 0); },
       "rec" + kText.after_cut + text_record},
      {"text: cut to nothing", kText, [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 0), 0); },
       text_record},
      {"lines: junk appended", kLines, [](const std::string& p) { append_to(p, "junk"); },
       line_record + "junk\n" + line_record},
      {"lines: a line appended", kLines, [](const std::string& p) { append_to(p, "junk\n"); },
       line_record + "junk\n" + line_record},
      {"lines: cut inside the line", kLines, [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 10), 0); },
       line_record.substr(0, 10) + "\n" + line_record},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(path_.c_str());
    auto f = open(c.format);
    ASSERT_TRUE(f);
    const std::string& record = &c.format == &kLines ? line_record : text_record;
    ASSERT_TRUE(f->append(record));
    c.between(path_);
    ASSERT_TRUE(f->append(record));
    EXPECT_EQ(contents(), c.expected);
    EXPECT_EQ(f->unwritten(), 0);
  }
}

// Two programs appending to one file at once, each record large enough to take several
// pages: neither takes the other's record under way for a cut (the end is checked under
// the lock both take), so the file holds every record whole and no line of ours.
TEST_F(RecordFileTest, TwoWritersAtOnceNeverTakeEachOthersRecordForACut) {
  for (const RecordFile::Format* format : {&kText, &kLines}) {
    SCOPED_TRACE(format == &kText ? "text" : "lines");
    ::unlink(path_.c_str());
    auto a = open(*format), b = open(*format);
    ASSERT_TRUE(a && b);
    const std::string big = format == &kText ? "r " + std::string(50000, 'x') + "\n\n"
                                             : R"({"resourceType":"QuestionnaireResponse","s":")" +
                                                   std::string(50000, 'x') + "\"}\n";
    constexpr int kEach = 100;
    std::thread other([&] {
      for (int i = 0; i < kEach; ++i) b->append(big);
    });
    for (int i = 0; i < kEach; ++i) a->append(big);
    other.join();
    std::string expected;
    for (int i = 0; i < 2 * kEach; ++i) expected += big;
    EXPECT_TRUE(contents() == expected) << contents().size() << " bytes, " << expected.size() << " expected";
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
      // Root creating a file through another user's link in a sticky folder is refused by
      // the kernel with EACCES (fs.protected_symlinks); the link is still said as a link.
      {"another user's link in a sticky folder", [&] {
         ASSERT_EQ(::chmod(dir_.path().c_str(), 01777), 0);
         put(target, "kept\n", 0600);
         ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
         ASSERT_EQ(::lchown(path_.c_str(), 65534, 65534), 0);
       }, "a symbolic link, which is not followed", true},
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
  ::chmod(dir_.path().c_str(), 0700);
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

// A FIFO whose reader takes 8 KiB and then stops reading (the pipe made as small as it
// goes, one page): the record it does not take costs one bounded wait, the next ones none;
// each is kept and counted; once the reader reads again, everything goes on in order, not
// a byte lost or doubled.
TEST_F(RecordFileTest, AFifoWhoseReaderStopsCostsOneBoundedWaitAndLosesNothing) {
  using Clock = std::chrono::steady_clock;
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);  // blocking reads from here
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  // The writer first: a reader of a FIFO with no writer reads its end at once.
  std::string why;
  auto f = RecordFile::open(fifo, kText, why);
  ASSERT_TRUE(f) << why;
  std::atomic<bool> read_on{false};
  std::string got;
  std::thread reading([&] {
    char buf[4096];
    while (got.size() < 8192) {
      const ssize_t n = ::read(reader, buf, std::min(sizeof buf, 8192 - got.size()));
      if (n <= 0) return;
      got.append(buf, static_cast<size_t>(n));
    }
    while (!read_on.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  });
  const std::string first = "first " + std::string(20000, 'x') + "\n\n";
  const std::string second = "second " + std::string(3000, 'y') + "\n\n";
  const std::string third = "third\n\n";
  struct Step {
    const std::string& record;
    int unwritten;
    long min_ms, max_ms;  // how long the append may take
  } steps[] = {
      {first, 1, 900, 2000},  // waits its deadline, no more
      {second, 2, 0, 200},    // no second wait
      {third, 3, 0, 200},
  };
  for (const Step& step : steps) {
    const auto began = Clock::now();
    EXPECT_FALSE(f->append(step.record));
    const long took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    EXPECT_GE(took, step.min_ms);
    EXPECT_LE(took, step.max_ms);
    EXPECT_EQ(f->unwritten(), step.unwritten);
    EXPECT_NE(f->failure().find("the file takes no more data"), std::string::npos) << f->failure();
  }
  read_on.store(true);
  EXPECT_TRUE(f->flush(Clock::now() + std::chrono::seconds(5)));
  EXPECT_EQ(f->unwritten(), 0);
  EXPECT_EQ(f->failure(), "");
  f.reset();  // the reader sees the end
  reading.join();
  ::close(reader);
  EXPECT_TRUE(got == first + second + third) << got.size() << " bytes";
}

// A reader that goes after taking part of a record: the write fails (no SIGPIPE ends us)
// and the record is kept; the next reader of the FIFO gets the line about the cut first,
// then the record whole.
TEST_F(RecordFileTest, AFifoReaderGoneMidRecordGivesTheNextOneTheRecordWhole) {
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  std::string why;
  auto f = RecordFile::open(fifo, kText, why);  // before the reader reads: see above
  ASSERT_TRUE(f) << why;
  std::thread first_reader([reader] {
    char buf[4096];
    for (size_t got = 0; got < 8192;) {
      const ssize_t n = ::read(reader, buf, std::min(sizeof buf, 8192 - got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(reader);
  });
  const std::string record = "one " + std::string(20000, 'x') + "\n\n";
  EXPECT_FALSE(f->append(record));
  first_reader.join();
  EXPECT_EQ(f->unwritten(), 1);
  EXPECT_EQ(f->failure(), "Broken pipe");

  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string got;
  std::thread second_reader([&] {
    ::fcntl(reader, F_SETFL, 0);
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  });
  const std::string two = "two\n\n";
  EXPECT_TRUE(f->append(two));
  EXPECT_EQ(f->unwritten(), 0);
  f.reset();
  second_reader.join();
  ::close(reader);
  ::sigaction(SIGPIPE, &old, nullptr);
  // What the first reader left in the pipe may come first: a piece of the record.
  const std::string whole = kText.after_cut + record + two;
  ASSERT_GE(got.size(), whole.size());
  EXPECT_TRUE(got.substr(got.size() - whole.size()) == whole);
  EXPECT_NE(record.find(got.substr(0, got.size() - whole.size())), std::string::npos);
}

}  // namespace
}  // namespace glx
