// GLANDIAX: the composition root of the terminal program. The knowledge base, the session
// over it (the event-fed engine over a screen console), the Linux terminal front end, and
// the files of --record and --fhir, which the session's record log writes each ended
// consultation to.
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/session.h"
#include "knowledge/knowledge.h"
#include "terminal/options.h"
#include "terminal/record_file.h"
#include "terminal/run.h"

namespace {

// A file the records go to, with the name it was given.
struct RecordTarget {
  std::string path;
  std::unique_ptr<glx::RecordFile> file;
};

// The text record ends in a blank line; a structured one in its line's end. What goes
// before the next record when the file is found to end inside one: for the text a line
// that says so, for NDJSON a line's end, so the next object starts a line of its own.
glx::RecordFile::Format text_record_format() {
  return {.end = "\n\n",
          .after_cut = "\n--- предыдущая запись оборвана / the previous record was cut short ---\n\n"};
}
glx::RecordFile::Format fhir_record_format() { return {.end = "\n", .after_cut = "\n"}; }

// What standard error says of the records still unwritten; empty when none is.
std::string records_lost(const RecordTarget& t) {
  if (!t.file || t.file->unwritten() == 0) return "";
  return "glandiax: запись в файл не удалась / writing the record file failed: " + t.path +
         ": " + t.file->failure() + "; не записано записей / records not written: " +
         std::to_string(t.file->unwritten()) + "\n";
}

// The same for the record overlay, in its code page's letters.
std::string records_lost_shown(const RecordTarget& t) {
  if (!t.file || t.file->unwritten() == 0) return "";
  return "ВНИМАНИЕ: не записано в файл " + t.path + " записей: " +
         std::to_string(t.file->unwritten()) + " (" + t.file->failure() + ")";
}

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
class Consultations final : public glx::Program {
 public:
  Consultations(glx::ToneOutput& tones, const std::atomic<bool>& break_request,
                RecordTarget& records, RecordTarget& fhir)
      : session_(glx::knowledge(), {.tones = &tones, .break_request = &break_request}) {
    glx::RecordLog& log = session_.record_log();
    log.set_run_id(run_id());
    log.set_keeps_written(false);  // written to the files as told; F3 keeps its own lines
    log.set_on_entry([&records, &fhir, &log](const glx::RecordLog::Entry& e) {
      if (records.file) records.file->append(e.text);
      if (fhir.file) fhir.file->append(e.fhir);
      glx::set_parting_words(records_lost(records) + records_lost(fhir));
      std::string shown = records_lost_shown(records);
      const std::string more = records_lost_shown(fhir);
      log.set_status(shown.empty() || more.empty() ? shown + more : shown + "\n" + more);
    });
  }
  void start() override { session_.start(); }
  void feed(glx::Key key) override { session_.feed(key); }
  bool ended() const override { return session_.ended(); }
  const glx::Screen& screen() const override { return session_.shown(); }

 private:
  glx::Session session_;
};

}  // namespace

int main(int argc, char** argv) {
  const glx::Options options = glx::parse_options(argc, argv);
  if (options.exit_status) return *options.exit_status;
  // Opened before the terminal is taken over, so that a file it cannot open is said plainly.
  RecordTarget records, fhir;
  for (auto [name, target, format] :
       {std::tuple{&options.record_file, &records, text_record_format()},
        std::tuple{&options.fhir_file, &fhir, fhir_record_format()}}) {
    if (!*name) continue;
    std::string why;
    target->path = **name;
    target->file = glx::RecordFile::open(target->path, format, why);
    if (!target->file) {
      std::fprintf(stderr,
                   "glandiax: не удаётся открыть файл записи / cannot open the record file: "
                   "%s: %s\n",
                   target->path.c_str(), why.c_str());
      return 2;
    }
  }
  const int status = glx::run_in_terminal(
      "glandiax", {.quiet = options.quiet},
      [&records, &fhir](glx::ToneOutput& tones, const std::atomic<bool>& brk) {
        return std::make_unique<Consultations>(tones, brk, records, fhir);
      });
  // Said once the terminal is given back: the screen had no room for it. An end by a
  // signal says the same through the parting words.
  std::fputs((records_lost(records) + records_lost(fhir)).c_str(), stderr);
  return status;
}
