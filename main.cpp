// GLANDIAX: the composition root of the terminal program. The knowledge base and its frame
// table, the event-fed engine over a screen console, and the Linux terminal front end.
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/engine.h"
#include "engine/screen_console.h"
#include "knowledge/knowledge.h"
#include "terminal/options.h"
#include "terminal/run.h"

namespace {

// The engine as the run loop sees it.
class Consultations final : public glx::Program {
 public:
  Consultations(glx::ToneOutput& tones, const std::atomic<bool>& break_request)
      : console_(&tones, &break_request), engine_(console_, glx::knowledge()) {}
  void start() override { engine_.start(); }
  void feed(glx::Key key) override { engine_.feed(key); }
  bool ended() const override { return engine_.ended(); }
  const glx::Screen& screen() const override { return console_.screen(); }

 private:
  glx::ScreenConsole console_;
  glx::Engine engine_;
};

}  // namespace

int main(int argc, char** argv) {
  const glx::Options options = glx::parse_options(argc, argv);
  if (options.exit_status) return *options.exit_status;
  return glx::run_in_terminal("glandiax", {.quiet = options.quiet},
                              [](glx::ToneOutput& tones, const std::atomic<bool>& brk) {
                                return std::make_unique<Consultations>(tones, brk);
                              });
}
