// A file the program appends its records to (`glandiax --record FILE`, one text record per
// ended consultation). Each record is whole in the file or absent from it, and a record
// that could not be written is kept and written with the next one, so that only what is
// still unwritten is lost, and that is said. No write waits longer than its deadline: a
// FIFO whose reader stopped, or a terminal that reads nothing, costs a bounded wait once,
// and what it did not take is kept, counted and sent on when it takes data again.
//
// Opened in the safe form for a file that may sit in a folder others can write to: the
// last component of the name is never followed as a symbolic link, and an existing file
// must be a regular file (or a FIFO) of the user's own that neither group nor others may
// write, or a character device (/dev/null, a terminal). A FIFO must have a reader already.
// A regular file that is not empty must end in this program's records (its format says
// how to tell): anything else is refused and left as it was.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace glx {

class RecordFile {
 public:
  using Clock = std::chrono::steady_clock;
  // How long an append waits, at most, for a file that takes data slowly or not at all.
  static constexpr std::chrono::milliseconds kPatience{1000};

  // How records end, how the file's end is told to be one of ours, and what goes before the
  // next record when the file is found to end inside one (a crash, a kill, another writer,
  // a write that could not be taken back).
  struct Format {
    std::string end;        // every whole record ends so ("\n\n": a blank line after it)
    std::string after_cut;  // written before the next record after a cut one
    // For a format of one record a line: whether the file's last line (its end taken off)
    // is a record of ours. Unset: a file of ours ends in `end`.
    std::function<bool(std::string_view line)> is_record_line;
    // Why a file found at the open not ending so is refused (Russian / English).
    std::string not_ours;
  };

  // Null when the file cannot be opened or is refused; `error` then says why (strerror's
  // words, or the rule the file breaks). Nothing is changed in a file refused.
  static std::unique_ptr<RecordFile> open(const std::string& path, Format format,
                                          std::string& error);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends exactly `record` (the caller ends it as its format says), after any records
  // kept from a failed write, in one write(2) on a regular file, flushed with fdatasync,
  // under an advisory lock (flock) that other instances of the program take too.
  // Before it, the file's end is checked (its size and a pread of its last bytes): a file
  // that no longer ends as a record of ours does (cut, or appended to by another writer)
  // gets the format's line first. A write that fails part-way on a regular file is taken
  // back (the file cut back to where it began) and everything kept for the next call. A
  // FIFO or a device is written to until `deadline`; what it has not taken by then is kept
  // and sent on by the next call without waiting, until it takes all again. Each call
  // writes to the file the name names then: a file removed or replaced meanwhile is opened
  // again by the same rules. False when it could not be written whole.
  bool append(std::string_view record, Clock::time_point deadline);
  bool append(std::string_view record) { return append(record, Clock::now() + kPatience); }
  // Tries once more to write what is kept, waiting until `deadline` (also when the file
  // took nothing the last time): before the program ends.
  bool flush(Clock::time_point deadline);
  // Records still unwritten (wholly or in part), and the last failure's words (empty when
  // nothing is lost).
  int unwritten() const { return static_cast<int>(ends_.size()); }
  const std::string& failure() const { return failure_; }

  // Whether two files are one (the same inode on the same device), whatever their names.
  bool same_file(const RecordFile& other) const { return dev_ == other.dev_ && ino_ == other.ino_; }
  // Removes the file when this program made it at the open and nothing was written to it:
  // for a start that is refused after the open, so that it leaves nothing behind.
  void discard();

 private:
  RecordFile(std::string path, Format format) : path_(std::move(path)), format_(std::move(format)) {}
  bool open_name(std::string& error);
  bool still_named();
  bool ends_as_ours(off_t size) const;
  bool ends_whole_now();
  bool write_regular(Clock::time_point deadline, std::string& why);
  bool write_stream(Clock::time_point deadline, std::string& why);
  size_t send(std::string_view bytes, Clock::time_point deadline, std::string& why);
  void forget_sent();
  void close_fds();

  const std::string path_;
  const Format format_;
  int fd_ = -1;
  int read_fd_ = -1;  // a regular file's own reading descriptor, for its end
  bool regular_ = false;
  bool created_ = false;  // made by this program's first open, and nothing written since
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  // The bytes still to go, whole records in order (a FIFO's or a device's first one maybe
  // sent in part: sent_ bytes of it); where each record ends in them; the length of the
  // format's line at their front, when one goes first.
  std::string out_;
  std::deque<size_t> ends_;
  size_t sent_ = 0;
  size_t marker_ = 0;
  bool cut_ = false;      // a FIFO or device took part of a record and then failed
  bool stalled_ = false;  // it took nothing more until the last deadline
  std::string failure_;
};

}  // namespace glx
