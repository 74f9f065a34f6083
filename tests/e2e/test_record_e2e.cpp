// glandiax --record FILE in a real pseudo-terminal: every consultation that ends appends
// exactly one well-formed record, the file is private to its owner, a second run appends
// to it, and the record overlay opens and closes over the running program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"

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
    char dir[] = "/tmp/glx-record-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/patient.txt";
  }
  void TearDown() override {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  Launch launch() const {
    Launch l;
    l.args = {"--quiet", "--record", path_};
    return l;
  }
  std::string dir_, path_;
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
  EXPECT_NE(r[0].find("Заключение:\n"), std::string::npos);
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
  l.args = {"--record", dir_ + "/no/such/dir/patient.txt"};
  PtySession s(GLX_GLANDIAX_BINARY, l);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
  EXPECT_TRUE(s.wait_for_text("cannot open the record file")) << s.screen_text();
  EXPECT_EQ(s.output().find("\x1b["), std::string::npos) << "the terminal was never taken over";
}

}  // namespace
}  // namespace glx::e2e
