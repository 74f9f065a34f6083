// glandiax --record FILE in a real pseudo-terminal: every consultation that ends appends
// exactly one well-formed record, the file is private to its owner, a second run appends
// to it, and the record overlay opens and closes over the running program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace glx::e2e {
namespace {

const std::string kHead = "GLANDIAX: консультация, ";
const std::string kFooterEnd = "ENTER - ВЫХОД В МЕНЮ GLANDIAX";

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The records of a file: each begins with its heading line and ends with a blank line.
std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find(kHead, at)) != std::string::npos) {
    const size_t end = text.find("\n\n", at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at));
    at += kHead.size();
  }
  return out;
}

// The heading's date and time: "YYYY-MM-DD HH:MM" and the line's end.
bool well_headed(const std::string& record) {
  const std::string when = record.substr(kHead.size(), 17);
  if (when.size() != 17 || when[16] != '\n') return false;
  for (size_t i = 0; i < 16; ++i) {
    const bool digit = when[i] >= '0' && when[i] <= '9';
    const char sep = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 ? ':' : 0;
    if (sep ? when[i] != sep : !digit) return false;
  }
  return record.size() > 2 && record.substr(record.size() - 2) == "\n\n";
}

class RecordRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.made());
    path_ = dir_ / "patient.txt";
  }
  Launch launch() const {
    Launch l;
    l.args = {"--quiet", "--record", path_};
    return l;
  }
  test::TempDir dir_{"record-e2e"};
  std::string path_;
};

TEST_F(RecordRun, EachEndedConsultationAppendsOneRecordAndASecondRunAppendsToo) {
  {
    PtySession s(GLX_GLANDIAX_BINARY, launch());
    ASSERT_TRUE(s.wait_for_text(kFooterEnd));
    s.send("\r7\r1\r1\r");  // a conclusion: the diabetic coma
    ASSERT_TRUE(s.wait_for_text("ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text(kFooterEnd));
    // the record overlay over the conclusion, and the conclusion again after Escape
    s.send("\x1bOR");
    ASSERT_TRUE(s.wait_for_row(2, "ЗАПИСЬ КОНСУЛЬТАЦИИ")) << s.screen_text();
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for_text("ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА")) << s.screen_text();
    s.send("\r7\r3\r");  // back at the menu from the first question
    ASSERT_TRUE(s.wait_for_text("8- Выход в DOS"));
    s.send("8\r");
    const auto status = s.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }
  struct stat st{};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string first = contents(path_);
  std::vector<std::string> r = records(first);
  ASSERT_EQ(r.size(), 2u) << first;
  EXPECT_EQ(r[0] + r[1], first) << "nothing but the records";
  for (const std::string& one : r) EXPECT_TRUE(well_headed(one)) << one;
  EXPECT_NE(r[0].find("Раздел: КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ\n"), std::string::npos);
  EXPECT_NE(r[0].find("1. Уровень сахара крови ?(1-повышен, 2-понижен,ENTER)\n"), std::string::npos);
  EXPECT_NE(r[0].find("2. Клинические и лабораторные признаки кетоацидоза есть"), std::string::npos);
  EXPECT_NE(r[0].find("\nОкончательное заключение:\n"), std::string::npos);
  EXPECT_NE(r[0].find("\nВерсия: GLANDIAX "), std::string::npos);
  EXPECT_NE(r[0].find("ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА\n"), std::string::npos);
  EXPECT_NE(r[1].find("Ответ: 3 - возврат в меню без заключения\n"), std::string::npos);
  EXPECT_NE(r[1].find("Заключение: без заключения\n"), std::string::npos);

  {
    PtySession s(GLX_GLANDIAX_BINARY, launch());
    ASSERT_TRUE(s.wait_for_text(kFooterEnd));
    s.send("\r7\r2\r");  // the hypoglycaemic coma
    ASSERT_TRUE(s.wait_for_text("ЭТО ГИПОГЛИКЕМИЧЕСКАЯ КОМА")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_text(kFooterEnd));
    s.send("\x1b");
    ASSERT_TRUE(s.wait_exit());
  }
  const std::string second = contents(path_);
  ASSERT_EQ(second.substr(0, first.size()), first) << "the first run's records kept";
  r = records(second);
  ASSERT_EQ(r.size(), 3u) << second;
  EXPECT_TRUE(well_headed(r[2]));
  EXPECT_NE(r[2].find("ЭТО ГИПОГЛИКЕМИЧЕСКАЯ КОМА\n"), std::string::npos);
}

TEST_F(RecordRun, AFileThatCannotBeOpenedIsAnErrorBeforeTheScreenIsTaken) {
  Launch l;
  l.args = {"--record", dir_ / "no/such/dir/patient.txt"};
  PtySession s(GLX_GLANDIAX_BINARY, l);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
  EXPECT_TRUE(s.wait_for_text("cannot open the record file")) << s.screen_text();
  EXPECT_EQ(s.output().find("\x1b["), std::string::npos) << "the terminal was never taken over";
}

// From the menu to the diabetic coma's conclusion, its record written, and back.
void consult(PtySession& s) {
  s.send("7\r1\r1\r");
  ASSERT_TRUE(s.wait_for_text("ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА")) << s.screen_text();
  ASSERT_TRUE(s.wait_for_text(kFooterEnd));
  s.send("\r");
  ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
}

void to_the_menu(PtySession& s) {
  ASSERT_TRUE(s.wait_for_text(kFooterEnd));
  s.send("\r");
  ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
}

// Nothing in the file but whole records, one after another.
void expect_whole_records(const std::string& text) {
  const std::vector<std::string> r = records(text);
  std::string joined;
  for (const std::string& one : r) {
    EXPECT_TRUE(well_headed(one)) << one;
    joined += one;
  }
  EXPECT_TRUE(joined == text) << "nothing cut, nothing fused: " << r.size() << " records in "
                              << text.size() << " bytes";
}

// The count of records the failure line says are lost, or -1 when no failure is said.
int said_unwritten(const std::string& output) {
  if (output.find("writing the record file failed") == std::string::npos) return -1;
  const std::string words = "records not written: ";
  const size_t at = output.find(words);
  return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + words.size());
}

void expect_normal_end(PtySession& s) {
  s.send("8\r");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

TEST_F(RecordRun, AFileTheSafeOpenRefusesIsAnErrorBeforeTheScreenIsTaken) {
  const std::string target = dir_ / "target.txt";
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* why;
    bool needs_root;
  } cases[] = {
      {"a planted symbolic link", [&] {
         std::ofstream(target) << "kept\n";
         ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
         ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
       }, "a symbolic link, which is not followed", false},
      {"another user's world-writable file", [&] {
         std::ofstream(path_) << "kept\n";
         ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
         ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
       }, "the file is another user's", true},
      {"a group-writable file", [&] {
         std::ofstream(path_) << "kept\n";
         ASSERT_EQ(::chmod(path_.c_str(), 0660), 0);
       }, "writable by group or others", false},
      {"a FIFO with no reader", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); },
       "a FIFO with no reader", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a file away
    ::unlink(path_.c_str());
    ::unlink(target.c_str());
    c.plant();
    PtySession s(GLX_GLANDIAX_BINARY, launch());
    const auto status = s.wait_exit();
    ASSERT_TRUE(status) << "no hang";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
    EXPECT_NE(s.output().find("cannot open the record file"), std::string::npos) << s.output();
    EXPECT_NE(s.output().find(c.why), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find("\x1b["), std::string::npos) << "the terminal was never taken over";
    struct stat st{};
    if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      EXPECT_EQ(contents(path_), "kept\n");
    }
    if (::stat(target.c_str(), &st) == 0) {
      EXPECT_EQ(contents(target), "kept\n");
    }
  }
  ::unlink(target.c_str());
}

TEST_F(RecordRun, DevNullAndAFifoWithAReaderTakeRecordsWithoutAFailure) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& file : {std::string("/dev/null"), fifo}) {
    SCOPED_TRACE(file);
    Launch l;
    l.args = {"--quiet", "--record", file};
    PtySession s(GLX_GLANDIAX_BINARY, l);
    to_the_menu(s);
    consult(s);
    expect_normal_end(s);
    EXPECT_EQ(said_unwritten(s.output()), -1) << s.output();
  }
  std::string got(65536, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  got.resize(n > 0 ? static_cast<size_t>(n) : 0);
  ::close(reader);
  ::unlink(fifo.c_str());
  EXPECT_EQ(records(got).size(), 1u) << got;
  expect_whole_records(got);
}

// `ulimit -f`: a record that would pass the limit is not written, no SIGXFSZ ends the
// program, and the loss is said after the end.
TEST_F(RecordRun, AFileSizeLimitLosesARecordWholeAndSaysSo) {
  PtySession s(GLX_GLANDIAX_BINARY, launch().limit_file_size(1024));
  to_the_menu(s);
  consult(s);
  consult(s);
  consult(s);
  expect_normal_end(s);
  const std::string text = contents(path_);
  expect_whole_records(text);
  const int written = static_cast<int>(records(text).size());
  EXPECT_LT(written, 3) << "the limit was not reached: the test proves nothing";
  EXPECT_EQ(said_unwritten(s.output()), 3 - written) << s.output();
}

// The structured file's losses are said in F3 as the text file's are.
TEST_F(RecordRun, AStructuredRecordLostIsSaidInTheRecordOverlay) {
  const std::string fhir = dir_ / "patient.ndjson";
  Launch l;
  l.args = {"--quiet", "--fhir", fhir};
  PtySession s(GLX_GLANDIAX_BINARY, l.limit_file_size(1024));  // less than one resource
  to_the_menu(s);
  consult(s);
  EXPECT_EQ(contents(fhir), "") << "the limit was not reached: the test proves nothing";
  s.send("\x1bOR");
  EXPECT_TRUE(s.wait_for_text("ВНИМАНИЕ: не записано в файл")) << s.screen_text();
  s.send("\x1b");
  ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
  expect_normal_end(s);
  EXPECT_EQ(said_unwritten(s.output()), 1) << s.output();
}

// A small file system of our own: on a full one no record is cut or fused, a record that
// found no room waits for the next, and what is still unwritten at the end is said on
// every way out.
class FullDisk : public RecordRun {
 protected:
  void SetUp() override {
    RecordRun::SetUp();
    disk_ = dir_ / "disk";
    ASSERT_EQ(::mkdir(disk_.c_str(), 0700), 0);
    if (::geteuid() != 0 ||
        ::mount("glx-full", disk_.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0)
      GTEST_SKIP() << "a tmpfs can be mounted only by root";
    mounted_ = true;
    path_ = disk_ + "/patient.txt";
    filler_ = disk_ + "/filler";
  }
  void TearDown() override {
    if (mounted_) ::umount(disk_.c_str());
  }
  // Takes up `bytes` of the disk, or all that is left.
  void fill(size_t bytes) {
    const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    for (size_t done = 0; done < bytes;) {
      const ssize_t n = ::write(fd, block.data(), std::min(block.size(), bytes - done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  void free_room() { ::unlink(filler_.c_str()); }
  std::string disk_, filler_;
  bool mounted_ = false;
};

TEST_F(FullDisk, NoRecordCutOrFusedAndTheOnesThatFoundNoRoomWaitForTheNext) {
  fill(12 * 1024);  // one page of the four left: a record crosses its end part-way
  PtySession s(GLX_GLANDIAX_BINARY, launch());
  to_the_menu(s);
  constexpr int kRecords = 12;
  for (int i = 0; i < kRecords; ++i) consult(s);
  const std::string full = contents(path_);
  expect_whole_records(full);
  ASSERT_LT(records(full).size(), static_cast<size_t>(kRecords)) << "the disk never filled";
  // the record overlay says so first, while records are being lost
  s.send("\x1bOR");
  ASSERT_TRUE(s.wait_for_text("ВНИМАНИЕ: не записано")) << s.screen_text();
  s.send("\x1b");
  ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
  free_room();
  consult(s);  // the ones kept go in with it, in order
  const std::string after = contents(path_);
  expect_whole_records(after);
  EXPECT_EQ(records(after).size(), static_cast<size_t>(kRecords + 1));
  EXPECT_EQ(after.substr(0, full.size()), full);
  expect_normal_end(s);
  EXPECT_EQ(said_unwritten(s.output()), -1) << "nothing is lost in the end";
}

TEST_F(FullDisk, TheLossIsSaidOnEveryWayOut) {
  for (int sig : {0, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig ? sigabbrev_np(sig) : "normal end");
    free_room();
    ::unlink(path_.c_str());
    fill(1 << 20);
    PtySession s(GLX_GLANDIAX_BINARY, launch());
    to_the_menu(s);
    consult(s);
    consult(s);
    if (sig == 0) {
      expect_normal_end(s);
    } else {
      s.signal(sig);
      const auto status = s.wait_exit();
      ASSERT_TRUE(status);
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
    }
    EXPECT_FALSE(s.on_alternate_screen());
    EXPECT_EQ(said_unwritten(s.output()), 2) << s.screen_text();
    EXPECT_EQ(contents(path_), "");
  }
}

}  // namespace
}  // namespace glx::e2e
