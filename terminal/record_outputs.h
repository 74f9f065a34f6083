// This run's record files, the text and the structured copy, as the plan names them:
// opened before the terminal is taken over (every refusal said then, and nothing this
// program made left behind), each ended consultation written to both within one
// RecordWrite, so that an end by a signal finds both or neither written, and what F3 and
// standard error say of them. Knows nothing of the records' contents but how each ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/config.h"
#include "terminal/record_file.h"

namespace glx {

class RecordOutputs {
 public:
  // The formats of the two files: the text's records end in a blank line, after a cut
  // comes a line that says so; the structured copy's are lines, each a QuestionnaireResponse.
  static RecordFile::Format text_format();
  static RecordFile::Format fhir_format();

  // Null when a file is refused or the two are one; `error` is then the whole message for
  // standard error, and what was made (files, folders) is removed again.
  static std::unique_ptr<RecordOutputs> open(const RecordPlan& plan, std::string& error);
  RecordOutputs(const RecordOutputs&) = delete;
  RecordOutputs& operator=(const RecordOutputs&) = delete;

  // One ended consultation: its text and its structured copy to the files there are, with
  // one deadline for both. The parting words say it lost until it is written.
  void write(std::string_view text, std::string_view fhir);
  // A start refused after the open (no terminal): the files and folders this program made
  // are removed, while nothing is in them.
  void discard();
  // Before the program ends: one more try, bounded, at what is still kept.
  void finish();

  // The lines F3 opens with (UTF-8): where this run's records go, or that none are kept,
  // and what could not be written.
  std::string status() const;
  // Records not written (yet), of both files together: 0 while every one was.
  int unwritten() const;
  // What standard error says on the way out: records not written to a file, or
  // consultations kept in none (unless --no-record asked for that). Empty when there is
  // nothing to say. `assumed_lost`
  // records more than are counted: the one being written.
  std::string parting_words(int assumed_lost = 0) const;

 private:
  struct Target {
    std::string path;
    std::unique_ptr<RecordFile> file;
  };
  RecordOutputs() = default;

  std::optional<Target> text_, fhir_;
  std::vector<std::string> made_folders_;  // in the order made
  std::string why_none_;
  int ended_ = 0;  // consultations ended in this run
};

}  // namespace glx
