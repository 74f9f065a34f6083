// The console over a screen model: the screen rules are the model's, the editing the
// answer editor's, and tones go to whatever output the front end gives (none: silent).
// The break request is read at every text written, as the break key demands.
#pragma once

#include <atomic>

#include "console/editor.h"
#include "console/screen.h"
#include "console/tones.h"
#include "engine/console.h"

namespace glx {

class ScreenConsole final : public Console {
 public:
  explicit ScreenConsole(ToneOutput* tones = nullptr,
                         const std::atomic<bool>* break_request = nullptr)
      : tones_(tones), break_request_(break_request) {}

  void clear_screen() override { screen_.clear_screen(); }
  void set_colours(int fg, int bg) override { screen_.set_colours(fg, bg); }
  void move_cursor(int row, int col) override { screen_.move_cursor(row, col); }
  void set_cursor_visible(bool visible) override { screen_.set_cursor_visible(visible); }
  void write_text(std::string_view text) override;
  void new_line() override { screen_.new_line(); }
  void begin_answer(std::string_view prompt) override { editor_.begin(screen_, prompt); }
  bool feed_answer(Key key) override { return editor_.feed(screen_, key); }
  const std::string& answer_line() const override { return editor_.line(); }
  void queue_tone(int hz, double ticks) override;
  std::string row_text(int row) const override { return screen_.row_text(row); }
  uint64_t digest() const override { return screen_.digest(); }
  std::unique_ptr<Saved> save() const override;
  void restore(const Saved& saved) override;

  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }

 private:
  Screen screen_;
  AnswerEditor editor_;
  ToneOutput* const tones_;
  const std::atomic<bool>* break_request_;
};

}  // namespace glx
