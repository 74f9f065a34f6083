// A file the program appends its records to (`glandiax --record FILE`, one text record per
// ended consultation). Each record is whole in the file or absent from it, and a record
// that could not be written is kept and written with the next one, so that only what is
// still unwritten is lost, and that is said.
//
// Opened in the safe form for a file that may sit in a folder others can write to: the
// last component of the name is never followed as a symbolic link, and an existing file
// must be a regular file (or a FIFO) of the user's own that neither group nor others may
// write, or a character device (/dev/null, a terminal). A FIFO must have a reader already.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace glx {

class RecordFile {
 public:
  // How records end, and what goes before the next one when the file is found to end
  // inside a record (a crash, a kill, a write that could not be taken back).
  struct Format {
    std::string end;        // every whole record ends so ("\n\n": a blank line after it)
    std::string after_cut;  // written before the next record after a cut one
  };

  // Null when the file cannot be opened or is refused; `error` then says why (strerror's
  // words, or the rule the file breaks).
  static std::unique_ptr<RecordFile> open(const std::string& path, Format format,
                                          std::string& error);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends exactly `record` (the caller ends it as its format says), after any records
  // kept from a failed write, in one write(2), flushed with fdatasync on a regular file.
  // A write that fails part-way is taken back (the file cut back to where it began) and
  // everything kept for the next call. Each call writes to the file the name names then:
  // a file removed or replaced meanwhile is opened again by the same rules. False when
  // it could not be written whole.
  bool append(std::string_view record);
  // Records still unwritten, and the last failure's words (empty when nothing is lost).
  int unwritten() const { return unwritten_; }
  const std::string& failure() const { return failure_; }

 private:
  RecordFile(std::string path, Format format) : path_(std::move(path)), format_(std::move(format)) {}
  bool open_name(std::string& error);
  bool still_named();
  bool write_all(std::string_view bytes, std::string& why);

  const std::string path_;
  const Format format_;
  int fd_ = -1;
  bool regular_ = false;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool cut_ = false;     // the file ends inside a record
  std::string pending_;  // records a failed write kept, in order
  int unwritten_ = 0;
  std::string failure_;
};

}  // namespace glx
