// glandiax --record FILE in a real pseudo-terminal: every consultation that ends appends
// exactly one well-formed record, the file is private to its owner, a second run appends
// to it, and the record overlay opens and closes over the running program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <thread>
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
    PtyRun s(GLX_GLANDIAX_BINARY, launch());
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
    PtyRun s(GLX_GLANDIAX_BINARY, launch());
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
  PtyRun s(GLX_GLANDIAX_BINARY, l);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
  EXPECT_TRUE(s.wait_for_text("cannot open the record file")) << s.screen_text();
  EXPECT_EQ(s.output().find("\x1b["), std::string::npos) << "the terminal was never taken over";
}

// From the menu to the diabetic coma's conclusion, its record written, and back.
void consult(PtyRun& s) {
  s.send("7\r1\r1\r");
  ASSERT_TRUE(s.wait_for_text("ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА")) << s.screen_text();
  ASSERT_TRUE(s.wait_for_text(kFooterEnd));
  s.send("\r");
  ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
}

void to_the_menu(PtyRun& s) {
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

void expect_normal_end(PtyRun& s) {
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
    PtyRun s(GLX_GLANDIAX_BINARY, launch());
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
    PtyRun s(GLX_GLANDIAX_BINARY, l);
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
  PtyRun s(GLX_GLANDIAX_BINARY, launch().limit_file_size(1024));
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
  PtyRun s(GLX_GLANDIAX_BINARY, l.limit_file_size(1024));  // less than one resource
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
  PtyRun s(GLX_GLANDIAX_BINARY, launch());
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
    PtyRun s(GLX_GLANDIAX_BINARY, launch());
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

// The files a test folder holds, each with its bytes (a folder as "DIR"): what a refused
// start must leave exactly as it was.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = e.path().string().substr(dir.size());
    files[name] = e.is_symlink() ? "LINK" : e.is_directory() ? "DIR" : contents(e.path());
  }
  return files;
}

void write_file(const std::string& path, const std::string& text, mode_t mode = 0600) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

const std::string kResourceLine =
    R"({"resourceType":"QuestionnaireResponse","id":"0123456789abcdef-1","status":"completed"})" "\n";

// Every start the record files refuse, before the terminal is taken over: exit status 2,
// the message, and every file of the folder byte for byte as it was, nothing made left.
TEST_F(RecordRun, EveryRefusedStartLeavesTheFilesAsTheyWere) {
  const std::string f = path_, g = dir_ / "other.ndjson", link = dir_ / "hard-link";
  const std::string fresh = dir_ / "new.txt", config = dir_ / "config/glandiax/glandiax.conf";
  const std::string passwd = dir_ / "passwd";
  const std::string xdg_config = "XDG_CONFIG_HOME=" + dir_ / "config";
  const std::string xdg_data = "XDG_DATA_HOME=" + dir_ / "data";
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::vector<std::string> args;
    std::vector<std::string> said;  // pieces of standard error
    bool terminal = true;           // false: started with no terminal
    bool needs_root = false;
  } cases[] = {
      {"one name for both", [&] { write_file(f, ""); }, {"--record", f, "--fhir", f},
       {"the record and the FHIR copy cannot go to one file: " + f + ", " + f}},
      {"one new name for both: the file made is removed", [] {}, {"--record", fresh, "--fhir", fresh},
       {"cannot go to one file"}},
      {"a hard link", [&] { write_file(f, ""); ASSERT_EQ(::link(f.c_str(), link.c_str()), 0); },
       {"--record", f, "--fhir", link}, {"cannot go to one file"}},
      {"another way to the same folder", [&] {
         write_file(f, "");
         ASSERT_EQ(::symlink(dir_.path().c_str(), (dir_ / "via").c_str()), 0);
       }, {"--record", f, "--fhir", dir_ / "via/patient.txt"}, {"cannot go to one file"}},
      {"a text file that is not a record", [&] { write_file(f, "notes of my own\n"); },
       {"--record", f}, {"cannot open the record file: " + f, "does not end in a consultation record"}},
      {"a text record cut short", [&] { write_file(f, "GLANDIAX: консультация, 2026-01-01 10:00\nЗапись: x-1\n"); },
       {"--record", f}, {"does not end in a consultation record"}},
      {"a structured file of another kind", [&] { write_file(g, "{\"resourceType\":\"Patient\"}\n"); },
       {"--fhir", g}, {"cannot open the record file: " + g, "the file's last line is not a QuestionnaireResponse"}},
      {"a structured line cut short", [&] { write_file(g, kResourceLine + "{\"resourceType\":\"Quest"); },
       {"--fhir", g}, {"is not a QuestionnaireResponse"}},
      {"a copy of /etc/passwd, root's own", [&] {
         std::filesystem::copy_file("/etc/passwd", passwd);
         ASSERT_EQ(::chmod(passwd.c_str(), 0644), 0);
       }, {"--fhir", passwd}, {"is not a QuestionnaireResponse"}, true, true},
      // Nothing is typed: even were it taken, no record would reach it.
      {"/etc/passwd itself, as root", [] {}, {"--fhir", "/etc/passwd"}, {"is not a QuestionnaireResponse"},
       true, true},
      {"the second file refused: the first one made is removed", [&] { write_file(g, "junk\n"); },
       {"--record", fresh, "--fhir", g}, {"cannot open the record file: " + g}},
      {"no terminal: the file made is removed", [] {}, {"--record", fresh},
       {"standard input or output is not a terminal"}, false},
      {"no terminal: the data folder made is removed", [] {}, {"--record-default"},
       {"not a terminal"}, false},
      {"a configured file refused", [&] {
         write_file(f, "notes\n");
         write_file(config, "# ours\nrecord = " + f + "\n");
       }, {}, {"cannot open the record file: " + f, "named in " + config + ":2"}},
      {"an unknown key", [&] { write_file(config, "recrod = x.txt\n"); }, {},
       {"configuration file: " + config + ":1", "unknown key: \"recrod\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && ::geteuid() != 0) continue;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove_all(e.path());
    c.plant();
    const auto before = snapshot(dir_.path());
    const std::string passwd_before = contents("/etc/passwd");
    Launch l;
    l.args = c.args;
    l.with_env(xdg_config).with_env(xdg_data);
    std::string said;
    int status = -1;
    if (c.terminal) {
      PtyRun s(GLX_GLANDIAX_BINARY, l);
      const auto ended = s.wait_exit();
      ASSERT_TRUE(ended) << "no hang";
      status = *ended;
      said = s.output();
      EXPECT_EQ(said.find("\x1b["), std::string::npos) << "the terminal was never taken over";
    } else {
      const PlainRun run = run_without_terminal(GLX_GLANDIAX_BINARY, l);
      status = run.status;
      said = run.err;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    for (const std::string& piece : c.said) EXPECT_NE(said.find(piece), std::string::npos) << said;
    EXPECT_EQ(snapshot(dir_.path()), before);
    EXPECT_EQ(contents("/etc/passwd"), passwd_before);
  }
}

// The configuration file names the files, with no option; --no-record keeps none of them,
// and says so in F3; with no file named anywhere, F3 and the end say so; --record-default
// keeps the text in the data folder.
TEST_F(RecordRun, AConfiguredFileKeepsTheRecordsAndNoRecordKeepsNone) {
  const std::string data = dir_ / "data";
  const std::string kept = data + "/glandiax/kept.txt", fhir = dir_ / "kept.ndjson";
  write_file(dir_ / "config/glandiax/glandiax.conf", "# the clinic's\nrecord = kept.txt\nfhir = " + fhir + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* shown;           // what F3 says at its top
    const char* said;            // a piece of standard error at the end; "" for none
    std::string record;          // where the text goes; "" for nowhere
  } cases[] = {
      {"the configured files", {}, {}, "Записи консультаций этого запуска: текст - ", "", kept},
      {"--no-record", {"--no-record"}, {}, "Консультации этого запуска не записываются ни в какой файл (--no-record).",
       "", ""},
      {"no configuration, no option", {}, {"XDG_CONFIG_HOME=" + dir_ / "none"},
       "не записываются ни в какой файл (не названы ни",
       "kept in no file: 1", ""},
      {"--record-default", {"--record-default"}, {"XDG_CONFIG_HOME=" + dir_ / "none", "XDG_DATA_HOME=" + dir_ / "fresh"},
       "текст - ", "", dir_ / "fresh/glandiax/records.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept_before = contents(kept), fhir_before = contents(fhir);
    Launch l;
    l.args = c.args;
    l.args.insert(l.args.begin(), "--quiet");
    l.with_env("XDG_CONFIG_HOME=" + dir_ / "config").with_env("XDG_DATA_HOME=" + data);
    for (const std::string& e : c.env) l.with_env(e);
    PtyRun s(GLX_GLANDIAX_BINARY, l);
    to_the_menu(s);
    consult(s);
    s.send("\x1bOR");
    ASSERT_TRUE(s.wait_for_text(c.shown)) << s.screen_text();
    s.send("\x1b");
    ASSERT_TRUE(s.wait_for_text("8- Выход в DOS")) << s.screen_text();
    expect_normal_end(s);
    const std::string tail = s.output().substr(s.output().rfind("\x1b[?1049l"));
    if (*c.said) {
      EXPECT_NE(tail.find(c.said), std::string::npos) << tail;
    } else {
      EXPECT_EQ(tail.find("glandiax:"), std::string::npos) << tail;
    }
    if (c.record.empty()) {
      EXPECT_EQ(contents(kept), kept_before);
      EXPECT_EQ(contents(fhir), fhir_before);
      continue;
    }
    const std::string text = contents(c.record);
    EXPECT_EQ(records(text).size(), 1u) << text;
    expect_whole_records(text);
    struct stat st{};
    ASSERT_EQ(::stat(std::filesystem::path(c.record).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the data folder made private";
    if (c.record == kept) {
      const std::string lines = contents(fhir);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    }
  }
}

// A reader of the FIFO that takes 8 KiB and then stops reading: the conclusions still show
// (the first record it does not take costs a second, the next ones nothing), the program
// ends at 8 and by SIGTERM, and the records the FIFO did not take are counted.
TEST_F(RecordRun, AFifoWhoseReaderStopsNeverStopsTheProgram) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (int end : {0, SIGTERM}) {
    SCOPED_TRACE(end ? "SIGTERM" : "8");
    ::unlink(path_.c_str());
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    Launch l;
    l.args = {"--quiet", "--record", path_, "--fhir", fifo};
    PtyRun s(GLX_GLANDIAX_BINARY, l);
    to_the_menu(s);
    std::string taken;
    constexpr int kConsultations = 6;
    for (int i = 0; i < kConsultations; ++i) {
      const auto began = std::chrono::steady_clock::now();
      consult(s);
      const auto took = std::chrono::steady_clock::now() - began;
      EXPECT_LT(took, std::chrono::milliseconds(3000)) << "consultation " << i;
      char buf[8192];
      while (taken.size() < 8192) {  // the reader takes its 8 KiB, then nothing
        const ssize_t n = ::read(reader, buf, 8192 - taken.size());
        if (n <= 0) break;
        taken.append(buf, static_cast<size_t>(n));
      }
    }
    const auto ending = std::chrono::steady_clock::now();
    if (end == 0) {
      expect_normal_end(s);
    } else {
      s.signal(end);
      const auto status = s.wait_exit();
      ASSERT_TRUE(status);
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == end) << *status;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::milliseconds(2500));
    ::close(reader);
    EXPECT_EQ(records(contents(path_)).size(), static_cast<size_t>(kConsultations));
    const int lost = said_unwritten(s.output());
    EXPECT_GT(lost, 0) << s.output();
    EXPECT_LT(lost, kConsultations) << s.output();
    EXPECT_NE(s.output().find(fifo + ": файл не принимает данные"), std::string::npos) << s.output();
  }
}

// SIGTERM, SIGHUP or a hang-up while a large record is being written into a FIFO whose
// reader is slow: the record is finished (within a second) before the process ends, so
// that every record in both files is whole and the two files hold the same consultations,
// or the difference is said.
TEST_F(RecordRun, AnEndBySignalWhileALargeRecordIsWrittenLeavesBothFilesWhole) {
  const std::string fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::mt19937 random(28);
  // Addison's first question, answered 2 a hundred times, then back to the menu: a record of
  // 101 questions, about 115 kB as a FHIR line, 0.3 s through a reader of 400 kB/s.
  std::string keys;
  for (int r = 0; r < 3; ++r) {
    keys += "4\r";
    for (int i = 0; i < 100; ++i) keys += "2\r";
    keys += "3\r";
  }
  for (int run = 0; run < 9; ++run) {
    const int how = run % 3;  // SIGTERM, SIGHUP, a hang-up
    SCOPED_TRACE(std::string(how == 0 ? "SIGTERM" : how == 1 ? "SIGHUP" : "hang-up") + ", run " +
                 std::to_string(run));
    ::unlink(path_.c_str());
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    std::string lines;
    std::atomic<bool> writer_seen{false};
    std::thread reading([&] {
      char buf[4096];
      for (int idle = 0; idle < 1000;) {  // to the end of the file, 10 s at most
        const ssize_t n = ::read(reader, buf, sizeof buf);
        if (n > 0) {
          lines.append(buf, static_cast<size_t>(n));
          writer_seen.store(true);
        } else if (n == 0 && writer_seen.load()) {
          break;  // every writer gone
        } else {
          ++idle;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    Launch l;
    l.args = {"--quiet", "--record", path_, "--fhir", fifo};
    PtyRun s(GLX_GLANDIAX_BINARY, l);
    to_the_menu(s);
    s.send(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 900));
    const auto sent = std::chrono::steady_clock::now();
    if (how == 0) s.signal(SIGTERM);
    else if (how == 1) s.signal(SIGHUP);
    else s.close_master();
    const auto status = s.wait_exit();
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(status);
    if (how == 0) EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    else EXPECT_TRUE(ended_by_hang_up(*status)) << *status;
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << "the end waited past its bound";
    writer_seen.store(true);
    reading.join();
    ::close(reader);

    const std::string text = contents(path_);
    expect_whole_records(text);
    int fhir_records = 0;
    for (size_t at = 0; at < lines.size();) {
      const size_t end = lines.find('\n', at);
      ASSERT_NE(end, std::string::npos) << "a FHIR line cut short, " << lines.size() - at << " bytes";
      const std::string line = lines.substr(at, end - at);
      EXPECT_TRUE(line.starts_with("{\"resourceType\":\"QuestionnaireResponse\"") && line.ends_with("}"))
          << line.substr(0, 80);
      ++fhir_records;
      at = end + 1;
    }
    // What standard error says each file lacks (nothing can be read after a hang-up).
    const auto lost_in = [&](const std::string& file) {
      const std::string words = file + ": ";
      const size_t at = s.output().find("writing the record file failed: " + words);
      if (at == std::string::npos) return 0;
      const size_t n = s.output().find("records not written: ", at);
      return std::atoi(s.output().c_str() + n + std::strlen("records not written: "));
    };
    const int text_records = static_cast<int>(records(text).size());
    EXPECT_EQ(text_records + lost_in(path_), fhir_records + lost_in(fifo))
        << text_records << " text records, " << fhir_records << " FHIR lines";
  }
}

}  // namespace
}  // namespace glx::e2e
