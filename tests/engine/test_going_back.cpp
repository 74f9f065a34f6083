// Going back one question deep in a walk: thousands of answers round the tables' loops, and
// F2 at every question on the way back, each screen and record compared with the ones the
// walk first showed there; and the rule for which states are kept along a walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/checkpoint.h"
#include "engine/screen_console.h"
#include "knowledge/knowledge.h"
#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {
namespace {

const Key kF2 = scan_key(kScanF2);

std::string text_of(const ConsultationRecord& r) {
  return format_record(r, knowledge().record_words(), {});
}

// The answers that keep a diabetes walk going round DM2, DM4, DM18 and DM19, and through
// DM5 to DM17's conclusion and back to DM18: more than one where the loop can go more
// than one way. None of them leaves the loop.
const std::map<NodeId, std::vector<std::string>> kDiabetesLoop = {
    {"DM2", {"1", "2"}},  {"DM4", {"1", "2", "2"}}, {"DM5", {"2"}},  {"DM11", {"2"}},
    {"DM13", {"2"}},      {"DM15", {"2"}},          {"DM18", {"1"}}, {"DM19", {"1", "2"}},
};

// A walk as it goes: the screen, node, record and conclusion at each question as first asked,
// and the keys answered there.
struct Walk {
  std::vector<std::string> keys;
  std::vector<Screen> screens;
  std::vector<NodeId> nodes;
  std::vector<std::vector<std::string>> conclusions;
  std::map<size_t, std::string> records;  // the record's text at some of them
};

class Walker {
 public:
  explicit Walker(uint32_t start) : state_(start) {}

  uint32_t next() { return state_ = state_ * 1664525u + 1013904223u; }

  // The keys of one answer at the question the walk stands at: now and then typed with a
  // slip erased, cleared with Escape, or run long enough to scroll the screen first.
  std::string answer_at(const NodeId& node) {
    const std::vector<std::string>& ways = kDiabetesLoop.at(node);
    const std::string way = ways[(next() >> 8) % ways.size()];
    switch ((next() >> 8) % 16) {
      case 0: return "7\b" + way + "\r";
      case 1: return "12\x1b" + way + "\r";
      case 2: return std::string(150, '9') + std::string(150, '\b') + way + "\r";
      default: return way + "\r";
    }
  }

  // `answers` more answers, noting each question reached in `w`.
  void walk(Driver& s, Walk& w, size_t answers) {
    for (size_t i = 0; i < answers; ++i) {
      w.keys.push_back(answer_at(s.engine().current()));
      s.feed(typed(w.keys.back()));
      note(s, w);
    }
  }

  static void note(Driver& s, Walk& w) {
    const ConsultationRecord& r = s.engine().record();
    ASSERT_EQ(r.steps.size(), w.screens.size());
    // every record at the first hundred questions, then some spread along the walk
    if (w.screens.size() < 100 || w.screens.size() % 97 == 0) w.records[w.screens.size()] = text_of(r);
    w.screens.push_back(s.screen());
    w.nodes.push_back(s.engine().current());
    w.conclusions.push_back(r.conclusion_lines());
  }

 private:
  uint32_t state_;
};

// F2 from where the walk stands back to question `to`, each screen and record checked; now
// and then half an answer is typed first, which going back forgets; where the record was
// kept, the answer given first is given again, and must give the same screen and record.
// Silent and untraced.
void back_to(Driver& s, Walk& w, size_t to, Walker& keys) {
  const auto back = [&s] {
    const size_t tones = s.tones().size();
    const size_t visited = s.visited().size();
    s.engine().feed(kF2);
    EXPECT_EQ(s.tones().size(), tones) << "going back is silent";
    EXPECT_EQ(s.visited().size(), visited) << "the replay is no walk of the doctor's";
  };
  while (w.screens.size() - 1 > to) {
    const Screen next = w.screens.back();
    w.screens.pop_back();
    w.nodes.pop_back();
    w.conclusions.pop_back();
    const size_t at = w.screens.size() - 1;
    const std::string answer = w.keys.back();
    w.keys.pop_back();
    if (keys.next() % 3 == 0) s.feed(typed("19"));
    back();
    SCOPED_TRACE("back to question " + std::to_string(at));
    ASSERT_EQ(s.engine().waits(), Engine::Waits::kAnswer);
    ASSERT_EQ(s.engine().current(), w.nodes[at]);
    ASSERT_EQ(s.screen(), w.screens[at]) << screen_diff(s.screen(), w.screens[at]);
    const ConsultationRecord& r = s.engine().record();
    ASSERT_EQ(r.steps.size(), at);
    ASSERT_EQ(r.conclusion_lines(), w.conclusions[at]);
    if (const auto it = w.records.find(at); it != w.records.end()) {
      ASSERT_EQ(text_of(r), it->second);
    }
    if (const auto it = w.records.find(at + 1); it != w.records.end()) {
      s.feed(typed(answer));
      ASSERT_EQ(s.screen(), next) << screen_diff(s.screen(), next);
      ASSERT_EQ(text_of(r), it->second);
      back();
      ASSERT_EQ(s.screen(), w.screens[at]) << screen_diff(s.screen(), w.screens[at]);
    }
  }
  std::erase_if(w.records, [&](const auto& r) { return r.first > to; });
}

// A diabetes walk from the menu, at DM2 with nothing answered yet.
void start_diabetes(Driver& s, Walk& w) {
  s.run_program("\r1\r");  // DM1 continues with DM2
  ASSERT_EQ(s.engine().current(), "DM2");
  Walker::note(s, w);
}

TEST(GoingBack, DeepInALoopEveryScreenAndRecordIsTheOneFirstShown) {
  Driver s;
  Walk w;
  Walker keys(2024);
  start_diabetes(s, w);
  keys.walk(s, w, 3000);
  ASSERT_FALSE(w.conclusions.back().empty()) << "the walk passes DM17's conclusion";

  // back through every state kept near the end and the thinner ones behind them
  back_to(s, w, 1500, keys);
  // another way from there, past where the states of the way left were kept, and back
  Walker(7).walk(s, w, 700);
  back_to(s, w, 1490, keys);
  // from the menu into the consultation left there, and on back to its first question
  const Screen asked = s.screen();
  const size_t menu_answer = knowledge().find(s.engine().current())->ending.targets.size();
  s.feed(typed(std::to_string(menu_answer) + "\r"));
  ASSERT_EQ(s.engine().current(), kMenu);
  s.engine().feed(kF2);
  ASSERT_EQ(s.screen(), asked) << screen_diff(s.screen(), asked);
  EXPECT_EQ(s.engine().record().revision, 1);
  back_to(s, w, 0, keys);

  // from the first question the same answers as a walk of its own: the same screens
  Driver fresh;
  Walk again;
  start_diabetes(fresh, again);
  Walker(99).walk(fresh, again, 300);
  Walk here{{}, {s.screen()}, {s.engine().current()}, {s.engine().record().conclusion_lines()}, {}};
  Walker(99).walk(s, here, 300);
  for (size_t i = 0; i < again.screens.size(); ++i)
    ASSERT_EQ(here.screens[i], again.screens[i]) << i << "\n" << screen_diff(here.screens[i], again.screens[i]);
  EXPECT_EQ(text_of(s.engine().record()), text_of(fresh.engine().record()));
}

// The menu's answer 4, then AD1's answer 2 `n` times: AD1 asks itself again, its whole screen
// drawn anew each time; every fifth answer typed with a slip erased.
std::string addison_loop(int n) {
  std::string keys = "\r4\r";
  for (int i = 0; i < n; ++i) keys += i % 5 == 0 ? "9\b2\r" : "2\r";
  return keys;
}

TEST(GoingBack, FTwoTypedAheadGoesBackThatManyQuestions) {
  Driver s;
  s.run_program(addison_loop(2100) + "1");
  ASSERT_EQ(s.engine().record().steps.size(), 2100u);
  for (int i = 0; i < 1100; ++i) s.engine().feed(kF2);
  s.feed(typed("12"));
  Driver plain;
  plain.run_program(addison_loop(1000) + "12");
  EXPECT_EQ(s.screen(), plain.screen()) << screen_diff(s.screen(), plain.screen());
  EXPECT_EQ(text_of(s.engine().record()), text_of(plain.engine().record()));
}

// A console that, once told to, writes every text with its first character changed: the
// engine's answers replayed by F2 then draw another screen than the walk first showed.
class DriftingConsole final : public Console {
 public:
  bool drift = false;
  const Screen& screen() const { return inner_.screen(); }

  void clear_screen() override { inner_.clear_screen(); }
  void set_colours(int fg, int bg) override { inner_.set_colours(fg, bg); }
  void move_cursor(int row, int col) override { inner_.move_cursor(row, col); }
  void set_cursor_visible(bool visible) override { inner_.set_cursor_visible(visible); }
  void write_text(std::string_view text) override {
    std::string t(text);
    if (drift && !t.empty()) t[0] = t[0] == 'X' ? 'Y' : 'X';
    inner_.write_text(t);
  }
  void new_line() override { inner_.new_line(); }
  void begin_answer(std::string_view prompt) override { inner_.begin_answer(prompt); }
  bool feed_answer(Key key) override { return inner_.feed_answer(key); }
  const std::string& answer_line() const override { return inner_.answer_line(); }
  void queue_tone(int hz, double ticks) override { inner_.queue_tone(hz, ticks); }
  std::string row_text(int row) const override { return inner_.row_text(row); }
  uint64_t digest() const override { return inner_.digest(); }
  std::unique_ptr<Saved> save() const override { return inner_.save(); }
  void restore(const Saved& saved) override { inner_.restore(saved); }

 private:
  ScreenConsole inner_;
};

TEST(GoingBack, AReplayThatDrawsAnotherScreenStopsTheProgram) {
  auto walk = [](bool drift) {
    DriftingConsole console;
    Engine engine(console, knowledge());
    engine.start();
    for (const Key& key : typed("\r1\r2\r2\r")) engine.feed(key);  // menu, DM2, DM4: a third question
    ASSERT_EQ(engine.record().steps.size(), 2u);
    console.drift = drift;
    engine.feed(kF2);  // from DM2's kept state, its answer typed again
    EXPECT_EQ(engine.record().steps.size(), 1u);
  };
  walk(false);
  EXPECT_DEATH(walk(true), "another screen than when first asked");
}

TEST(GoingBack, TheStatesKeptStayFewAndTheNewestIsNear) {
  // a walk of a million answers keeps the states the rule takes, dropping what it says
  using Rule = CheckpointRule;
  std::vector<size_t> kept;
  size_t most = 0;
  for (size_t n = 0; n <= 1'000'000; ++n) {
    if (!Rule::taken(n)) continue;
    kept.push_back(n);
    std::erase_if(kept, [&](size_t a) { return !Rule::kept(a, n); });
    most = std::max(most, kept.size());
    ASSERT_EQ(kept.front(), 0u) << "the first question's state stays at " << n;
  }
  // a full stretch near the end, then half of one for each doubling of the distance
  size_t levels = 0;
  for (size_t reach = Rule::kSpacing * Rule::kPerLevel; reach < 1'000'000; reach *= 2) ++levels;
  EXPECT_LE(most, Rule::kPerLevel + levels * (Rule::kPerLevel / 2 + 1) + 1);
  // going back from the newest question replays fewer than kSpacing answers
  for (size_t n : {1u, 31u, 32u, 33u, 1023u, 1025u, 999'999u}) {
    size_t nearest = 0;
    for (size_t a = 0; a < n; ++a)
      if (Rule::taken(a) && Rule::kept(a, n)) nearest = a;
    EXPECT_LT(n - 1 - nearest, Rule::kSpacing) << n;
  }
}

}  // namespace
}  // namespace glx::test
