// GLANDIAX: the composition root of the terminal program. The knowledge base and its frame
// table, the event-fed engine over a screen console, the Linux terminal front end, and the
// record file of --record.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/screen_console.h"
#include "knowledge/knowledge.h"
#include "terminal/options.h"
#include "terminal/record_file.h"
#include "terminal/run.h"

namespace {

std::string g_record_path;

// The text record's ending, and the line before the next record when the file is found
// to end inside one.
glx::RecordFile::Format text_record_format() {
  return {.end = "\n\n",
          .after_cut = "\n--- предыдущая запись оборвана / the previous record was cut short ---\n\n"};
}

// What standard error says of the records still unwritten; empty when none is.
std::string records_lost(const glx::RecordFile& records) {
  if (records.unwritten() == 0) return "";
  return "glandiax: запись в файл не удалась / writing the record file failed: " + g_record_path +
         ": " + records.failure() + "; не записано записей / records not written: " +
         std::to_string(records.unwritten()) + "\n";
}

// The engine as the run loop sees it: its overlay, while one is open, in place of the
// consultation's screen.
class Consultations final : public glx::Program {
 public:
  Consultations(glx::ToneOutput& tones, const std::atomic<bool>& break_request,
                glx::RecordFile* records)
      : console_(&tones, &break_request), engine_(console_, glx::knowledge()) {
    if (records)
      engine_.set_on_consultation_end([records](const glx::ConsultationRecord& record) {
        // A blank line parts each record from the next.
        records->append(glx::format_record(record, glx::record_time(std::time(nullptr))) + "\n");
        glx::set_parting_words(records_lost(*records));
      });
  }
  void start() override { engine_.start(); }
  void feed(glx::Key key) override { engine_.feed(key); }
  bool ended() const override { return engine_.ended(); }
  const glx::Screen& screen() const override {
    return engine_.shown(console_.screen());
  }

 private:
  glx::ScreenConsole console_;
  glx::Engine engine_;
};

}  // namespace

int main(int argc, char** argv) {
  const glx::Options options = glx::parse_options(argc, argv);
  if (options.exit_status) return *options.exit_status;
  // Opened before the terminal is taken over, so that a file it cannot open is said plainly.
  std::unique_ptr<glx::RecordFile> records;
  if (options.record_file) {
    std::string why;
    g_record_path = *options.record_file;
    records = glx::RecordFile::open(*options.record_file, text_record_format(), why);
    if (!records) {
      std::fprintf(stderr,
                   "glandiax: не удаётся открыть файл записи / cannot open the record file: "
                   "%s: %s\n",
                   options.record_file->c_str(), why.c_str());
      return 2;
    }
  }
  const int status = glx::run_in_terminal(
      "glandiax", {.quiet = options.quiet},
      [&records](glx::ToneOutput& tones, const std::atomic<bool>& brk) {
        return std::make_unique<Consultations>(tones, brk, records.get());
      });
  // Said once the terminal is given back: the screen had no room for it. An end by a
  // signal says the same through the parting words.
  if (records) std::fputs(records_lost(*records).c_str(), stderr);
  return status;
}
