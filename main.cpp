// GLANDIAX: the composition root of the terminal program. The knowledge base, the session
// over it (the event-fed engine over a screen console), the Linux terminal front end, and
// the record files (--record, --fhir, the configuration files), which the session's record
// log writes each ended consultation to.
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "engine/session.h"
#include "knowledge/knowledge.h"
#include "terminal/config.h"
#include "terminal/options.h"
#include "terminal/record_outputs.h"
#include "terminal/run.h"

namespace {

// A run's part of the records' identities: eight random bytes, so that records of runs on
// other days or machines never share one.
std::string run_id() {
  uint8_t bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto now = static_cast<uint64_t>(std::time(nullptr)) ^ static_cast<uint64_t>(getpid()) << 32;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(now >> (8 * i));
  }
  char hex[2 * sizeof bytes + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
  return hex;
}

// The session as the run loop sees it.
class Consultations final : public glx::TerminalProgram {
 public:
  Consultations(glx::ToneOutput& tones, const std::atomic<bool>& break_request,
                glx::RecordOutputs& outputs)
      : session_(glx::knowledge(), {.tones = &tones, .break_request = &break_request}),
        outputs_(outputs) {
    glx::RecordLog& log = session_.record_log();
    log.set_run_id(run_id());
    log.set_keeps_written(false);  // written to the files as told; F3 keeps its own lines
    log.set_status(outputs.status());
    log.set_on_entry(
        [&outputs, &log](const glx::RecordLog::Entry& e, const glx::ConsultationRecord&) {
          outputs.write(e.text, e.fhir);
          log.set_status(outputs.status());
        });
  }
  void start() override { session_.start(); }
  void feed(glx::Key key) override { session_.feed(key); }
  bool ended() const override { return session_.ended(); }
  const glx::Screen& screen() const override { return session_.shown(); }
  int records_unwritten() const override { return outputs_.unwritten(); }

 private:
  glx::Session session_;
  const glx::RecordOutputs& outputs_;
};

}  // namespace

int main(int argc, char** argv) {
  const glx::Options options = glx::parse_options(argc, argv);
  if (options.exit_status) return *options.exit_status;
  // Where the records go, and the files opened, before the terminal is taken over, so that
  // a file it cannot open or must refuse is said plainly.
  glx::RecordPlan plan;
  std::string error;
  std::unique_ptr<glx::RecordOutputs> outputs;
  if (glx::plan_records(options, glx::places_from_environment(), plan, error))
    outputs = glx::RecordOutputs::open(plan, error);
  if (!outputs) {
    std::fputs(error.c_str(), stderr);
    return 2;
  }
  const int status = glx::run_in_terminal(
      "glandiax", {.quiet = options.quiet, .names_keys = true},
      [&outputs](glx::ToneOutput& tones, const std::atomic<bool>& brk) {
        return std::make_unique<Consultations>(tones, brk, *outputs);
      });
  if (status == 2) {
    // The terminal was never taken over: the start leaves no file of its own behind.
    outputs->discard();
    return status;
  }
  // From here the program only ends: a signal now waits until it has, so that it cuts no
  // record short, and a reader gone from a FIFO ends nothing by SIGPIPE.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  outputs->finish();
  // Said once the terminal is given back: the screen had no room for it. An end by a
  // signal says the same through the parting words.
  std::fputs(outputs->parting_words().c_str(), stderr);
  return status;
}
