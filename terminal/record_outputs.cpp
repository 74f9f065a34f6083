// The two record files of a run: opened in order (folders of the data folder made as
// needed), told apart by their inodes, written within a RecordWrite, and said.
#include "terminal/record_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "terminal/json_line.h"
#include "terminal/signals.h"

namespace glx {
namespace {

// Makes the folders on the way to `folder` that are missing below `below`, private to the
// user (as the XDG rules have the data folder), and notes each one made.
bool make_folders(const std::string& folder, const std::string& below,
                  std::vector<std::string>& made, std::string& error) {
  // With "/" the prefix becomes empty, so that the test below looks for "/" and not "//".
  const std::string top = below == "/" ? "" : below;
  // The added slash makes the match end at a component: with `below` "/h/u", neither "/h/u" itself
  // nor "/h/u2/a" has anything to make. `below` itself is not made either; if it is missing, the
  // first mkdir fails.
  if (!folder.starts_with(top + "/")) return true;
  // Each pass makes one folder, the outermost first. For `below` "/h/u" and `folder` "/h/u/a/b"
  // the search starts at 5, finds the slash at 6 and makes "/h/u/a", then finds none and makes the
  // whole path.
  for (size_t at = top.size() + 1;; ++at) {
    at = folder.find('/', at);
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) == 0) {
      // Noted at once, so that the caller's discard() can remove it even when a deeper folder
      // fails. A folder that was there already is not noted and so never removed.
      made.push_back(part);
    } else if (errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
    // Must come before the loop's ++at, which would wrap npos round to 0 and start over.
    if (at == std::string::npos) return true;
  }
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

const char kOpenFailed[] = "glandiax: не удаётся открыть файл записи / cannot open the record file: ";

}  // namespace

RecordFile::Format RecordOutputs::text_format() {
  // The line put after a cut record first closes the broken line and itself ends in a blank line,
  // so the next record starts as it would after a whole one.
  return {.end = "\n\n",
          .after_cut = "\n--- предыдущая запись оборвана / the previous record was cut short ---\n\n",
          .is_record_line = nullptr,
          .not_ours = "файл не кончается записью консультации (пустой строкой после неё) / the "
                      "file does not end in a consultation record (a blank line after one)"};
}

RecordFile::Format RecordOutputs::fhir_format() {
  return {.end = "\n",
          .after_cut = "\n",
          .is_record_line = is_questionnaire_response_line,
          .not_ours = "последняя строка файла - не ресурс QuestionnaireResponse / the file's last "
                      "line is not a QuestionnaireResponse resource"};
}

std::unique_ptr<RecordOutputs> RecordOutputs::open(const RecordPlan& plan, std::string& error) {
  std::unique_ptr<RecordOutputs> out(new RecordOutputs());
  out->why_none_ = plan.why_none;
  struct Each {
    // References, so that setting `target` in the loop fills the member of `out` itself, though
    // the loop takes each entry by value.
    const std::optional<RecordPlan::Target>& planned;
    std::optional<Target>& target;
    RecordFile::Format format;
  };
  for (Each e : {Each{plan.text, out->text_, text_format()}, Each{plan.fhir, out->fhir_, fhir_format()}}) {
    if (!e.planned) continue;
    const RecordPlan::Target& p = *e.planned;
    std::string why;
    const bool folder = p.make_below.empty() ||
                        make_folders(folder_of(p.path), p.make_below, out->made_folders_, why);
    // When a folder could not be made, the file is not tried and `why` keeps the folder's reason.
    auto file = folder ? RecordFile::open(p.path, std::move(e.format), why) : nullptr;
    if (file) {
      e.target = Target{p.path, std::move(file)};
      continue;
    }
    error = kOpenFailed + p.path + ": " + why + "\n";
    if (!p.named_in.empty())
      error += "glandiax: назван в / named in " + p.named_in + "\n";
    // Also undoes the text file opened in the first pass when it is the second that is refused.
    out->discard();
    return nullptr;
  }
  // Compared only once both are open: a new file has no inode before that, and two different names
  // may lead to one file.
  if (out->text_ && out->fhir_ && out->text_->file->same_file(*out->fhir_->file)) {
    error = "glandiax: текст и FHIR не могут идти в один файл / the record and the FHIR copy "
            "cannot go to one file: " + out->text_->path + ", " + out->fhir_->path + "\n";
    out->discard();
    return nullptr;
  }
  return out;
}

void RecordOutputs::write(std::string_view text, std::string_view fhir) {
  // Counted before the early return below, so that a consultation that may not be written is still
  // in the count.
  ++ended_;
  signals::RecordWrite writing;
  // Should a signal end the program while this is written, the record counts as lost.
  signals::set_parting_words(parting_words(1));
  // The parting words set above stay in force here and report this record as lost.
  if (!writing.may_write()) return;
  // Taken once for both files: if the text uses 700 ms of the 1000, the structured copy has 300
  // left.
  const auto deadline = RecordFile::Clock::now() + RecordFile::kPatience;
  // The result can be dropped, since the file keeps what it did not take and reports it through
  // unwritten() and failure().
  if (text_) text_->file->append(text, deadline);
  if (fhir_) fhir_->file->append(fhir, deadline);
  signals::set_parting_words(parting_words());
}

void RecordOutputs::discard() {
  for (std::optional<Target>* t : {&text_, &fhir_})
    if (*t) (*t)->file->discard();
  text_.reset();
  fhir_.reset();
  // Innermost first, after the files are gone, because rmdir takes only an empty folder. One that
  // has something else in it by now stays.
  for (auto f = made_folders_.rbegin(); f != made_folders_.rend(); ++f) ::rmdir(f->c_str());
  made_folders_.clear();
}

void RecordOutputs::finish() {
  const auto deadline = RecordFile::Clock::now() + RecordFile::kPatience;
  for (std::optional<Target>* t : {&text_, &fhir_})
    if (*t && (*t)->file->unwritten() > 0) (*t)->file->flush(deadline);
}

std::string RecordOutputs::status() const {
  std::string s;
  if (!text_ && !fhir_) {
    s = "Консультации этого запуска не записываются ни в какой файл";
    if (!why_none_.empty()) s += " (" + why_none_ + ")";
    return s + ".";
  }
  s = "Записи консультаций этого запуска: ";
  if (text_) s += "текст - " + text_->path;
  if (text_ && fhir_) s += "; ";
  if (fhir_) s += "FHIR - " + fhir_->path;
  s += ".";
  for (const std::optional<Target>* t : {&text_, &fhir_})
    if (*t && (*t)->file->unwritten() > 0)
      s += "\nВНИМАНИЕ: не записано в файл " + (*t)->path + " записей: " +
           std::to_string((*t)->file->unwritten()) + " (" + (*t)->file->failure() + ")";
  return s;
}

// Counts per file: one consultation missing from both adds 2.
int RecordOutputs::unwritten() const {
  int n = 0;
  for (const std::optional<Target>* t : {&text_, &fhir_})
    if (*t) n += (*t)->file->unwritten();
  return n;
}

std::string RecordOutputs::parting_words(int assumed_lost) const {
  std::string s;
  for (const std::optional<Target>* t : {&text_, &fhir_}) {
    if (!*t) continue;
    const RecordFile& f = *(*t)->file;
    // The assumed records are added for each file: with 2 kept and 1 being written, its line says
    // 3.
    const int lost = f.unwritten() + assumed_lost;
    if (lost == 0) continue;
    // No failure is on record when the only loss is the assumed one, so the reason given is the
    // program's end.
    const std::string why = f.failure().empty()
                                ? "программа завершена во время записи / the program ended while "
                                  "it was being written"
                                : f.failure();
    s += "glandiax: запись в файл не удалась / writing the record file failed: " + (*t)->path +
         ": " + why + "; не записано записей / records not written: " + std::to_string(lost) + "\n";
  }
  // Unasked: --no-record said so already.
  if (!text_ && !fhir_ && ended_ > 0 && why_none_ != "--no-record")
    s += "glandiax: консультации этого запуска не записаны ни в какой файл / this run's "
         "consultations were kept in no file: " + std::to_string(ended_) + "\n";
  return s;
}

}  // namespace glx
