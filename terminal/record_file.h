// A file `glandiax --record FILE` or `--fhir FILE` appends each ended consultation to:
// opened once for appending (created with mode 0600), each record written whole by one
// write(2) on the O_APPEND descriptor and flushed with fdatasync, so no crash leaves half
// of one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace glx {

class RecordFile {
 public:
  // Null when the file cannot be opened; `error` then says why (strerror's words).
  static std::unique_ptr<RecordFile> open(const std::string& path, std::string& error);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // One record, its bytes as given (the text record ends in the blank line that parts it
  // from the next, a structured one in its line's end). False when it could not be written
  // whole and flushed; the first such error is kept.
  bool append(std::string_view record);
  // Empty while every record went in; the first failure's words otherwise.
  const std::string& failure() const { return failure_; }

 private:
  explicit RecordFile(int fd) : fd_(fd) {}
  int fd_;
  std::string failure_;
};

}  // namespace glx
