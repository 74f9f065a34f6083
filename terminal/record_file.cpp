// The record file's system calls: the safe open (no symbolic link followed, an existing
// file checked on its descriptor, its end read back), one O_APPEND write per record with
// fdatasync after it, a failed write cut back off the file, the file's end checked and the
// name looked up again before each record, and a FIFO or device written to without ever
// blocking (non-blocking, poll until a deadline).
#include "terminal/record_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glx {
namespace {

constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A last line longer than this is not read back at the open: no record of ours is so long.
constexpr off_t kLastLineMax = off_t{64} << 20;

const char kStalled[] =
    "файл не принимает данные (его читатель остановился?) / the file takes no more data "
    "(has its reader stopped?)";

// Why a file that opened is refused; empty when it is fit to hold records.
std::string refusal(const struct stat& st) {
  if (S_ISCHR(st.st_mode)) return "";  // /dev/null, a terminal: made by root only
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
    return "не обычный файл / not a regular file";
  if (st.st_uid != geteuid()) return "файл другого пользователя / the file is another user's";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return "файл открыт для записи группе или всем / the file is writable by group or others";
  return "";
}

// A descriptor that reads the file `fd` writes: through /proc, or by its name when that
// names the same file. -1 when neither can be had (nothing is claimed about its end then).
int reader_of(int fd, const std::string& path, const struct stat& st) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int r = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (r >= 0) return r;
  r = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat rs {};
  if (r >= 0 && (::fstat(r, &rs) != 0 || rs.st_dev != st.st_dev || rs.st_ino != st.st_ino)) {
    ::close(r);
    r = -1;
  }
  return r;
}

bool read_at(int fd, std::string& into, off_t at) {
  size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + done, into.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The bytes [size - n, size) of the file, or empty when they cannot be read.
std::string tail(int fd, off_t size, size_t n) {
  if (fd < 0 || size < static_cast<off_t>(n)) return "";
  std::string bytes(n, '\0');
  return read_at(fd, bytes, size - static_cast<off_t>(n)) ? bytes : "";
}

}  // namespace

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, Format format,
                                             std::string& error) {
  std::unique_ptr<RecordFile> file(new RecordFile(path, std::move(format)));
  if (!file->open_name(error)) return nullptr;
  return file;
}

RecordFile::~RecordFile() { close_fds(); }

void RecordFile::close_fds() {
  if (fd_ >= 0) ::close(fd_);
  if (read_fd_ >= 0) ::close(read_fd_);
  fd_ = read_fd_ = -1;
}

bool RecordFile::open_name(std::string& error) {
  // Opened without O_CREAT first: an existing file is then judged by its own rules (not
  // refused by the kernel's protection of sticky folders), and only a file this program
  // made is ever removed again. Non-blocking: a FIFO with no reader is an error here, not
  // a hang, and no write waits past its deadline.
  int fd = -1;
  bool made = false;
  for (int tries = 0; tries < 3 && fd < 0; ++tries) {
    fd = ::open(path_.c_str(), kOpenFlags);
    if (fd >= 0 || errno != ENOENT) break;
    fd = ::open(path_.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
    made = fd >= 0;
    if (fd < 0 && errno != EEXIST) break;  // EEXIST: made meanwhile by another, open it
  }
  if (fd < 0) {
    const int why = errno;
    // ELOOP; at a link any other error too (EACCES, as the kernel answers O_CREAT at a link
    // of another user's in a sticky folder), so that the link is what is said.
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      error = "символическая ссылка, по ней не переходим / a symbolic link, which is not followed";
    else if (why == ENXIO)
      error = "у канала нет читателя / a FIFO with no reader";
    else
      error = std::strerror(why);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  error = refusal(st);
  const int reader = error.empty() && S_ISREG(st.st_mode) ? reader_of(fd, path_, st) : -1;
  if (error.empty() && S_ISREG(st.st_mode) && st.st_size > 0) {
    const int keep_fd = read_fd_;
    read_fd_ = reader;  // ends_as_ours reads through it
    if (!ends_as_ours(st.st_size)) error = format_.not_ours;
    read_fd_ = keep_fd;
  }
  if (!error.empty()) {
    if (reader >= 0) ::close(reader);
    ::close(fd);
    return false;
  }
  close_fds();
  fd_ = fd;
  read_fd_ = reader;
  regular_ = S_ISREG(st.st_mode);
  created_ = made;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  // A new file, or a new reader: the record a FIFO took in part goes again whole, and no
  // line about a cut is owed to it.
  if (marker_ > 0) {
    out_.erase(0, marker_);
    for (size_t& e : ends_) e -= marker_;
  }
  marker_ = sent_ = 0;
  cut_ = stalled_ = false;
  return true;
}

bool RecordFile::ends_as_ours(off_t size) const {
  if (read_fd_ < 0) return true;  // nothing can be claimed of a file that cannot be read
  const std::string& end = format_.end;
  const bool ends_so = tail(read_fd_, size, end.size()) == end;
  if (!format_.is_record_line) return ends_so;
  // The last line: back from the end (its own end taken off) to the line end before it.
  off_t to = ends_so ? size - static_cast<off_t>(end.size()) : size;
  off_t from = to;
  while (from > 0 && to - from <= kLastLineMax) {
    const off_t step = std::min<off_t>(from, 65536);
    std::string chunk(static_cast<size_t>(step), '\0');
    if (!read_at(read_fd_, chunk, from - step)) return false;
    const size_t nl = chunk.rfind('\n');
    if (nl != std::string::npos) {
      from = from - step + static_cast<off_t>(nl) + 1;
      break;
    }
    from -= step;
  }
  if (to - from > kLastLineMax) return false;
  std::string line(static_cast<size_t>(to - from), '\0');
  return read_at(read_fd_, line, from) && format_.is_record_line(line);
}

bool RecordFile::ends_whole_now() {
  struct stat st {};
  if (read_fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size == 0) return true;
  const std::string last = tail(read_fd_, st.st_size, format_.end.size());
  return last.empty() || last == format_.end;
}

bool RecordFile::still_named() {
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

size_t RecordFile::send(std::string_view bytes, Clock::time_point deadline, std::string& why) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        why = kStalled;
        stalled_ = true;
        break;
      }
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
        why = std::strerror(errno);
        break;
      }
      continue;  // ready, or an error the next write names
    }
    why = n < 0 ? std::strerror(errno) : "write(2) wrote nothing";
    break;
  }
  return done;
}

// An advisory lock on the file for as long as it lives, taken within a deadline: another
// instance of the program writes its record under the same lock, so that the end checked
// is never one of its records half written (a reader can see a write(2) under way). Not
// taken in time (a holder stuck), the write goes on without it.
class FileLock {
 public:
  FileLock(int fd, RecordFile::Clock::time_point deadline) : fd_(fd) {
    while (!(locked_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
           RecordFile::Clock::now() < deadline)
      ::poll(nullptr, 0, 1);
  }
  ~FileLock() {
    if (locked_) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
  bool locked_ = false;
};

bool RecordFile::write_regular(Clock::time_point deadline, std::string& why) {
  // On O_APPEND the kernel places the whole buffer at the end in one step; only a full
  // disk, a size limit or a signal cuts it short, and the rest is tried at once to learn
  // which. The lock holds from the check of the end to the flush, or to the cut back.
  const FileLock lock(fd_, deadline);
  std::string joined;
  std::string_view bytes = out_;
  if (!ends_whole_now()) {
    joined = format_.after_cut + out_;
    bytes = joined;
  }
  off_t start = -1;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "write(2) wrote nothing";
      break;
    }
    if (start < 0) start = ::lseek(fd_, 0, SEEK_CUR) - n;
    done += static_cast<size_t>(n);
  }
  if (why.empty() && ::fdatasync(fd_) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    // Taken back: the file ends where the record began. Where that fails, the check before
    // the next record finds the file cut and puts the line first.
    if (done > 0 && start >= 0) (void)!::ftruncate(fd_, start);
    return false;
  }
  out_.clear();
  ends_.clear();
  created_ = false;
  return true;
}

void RecordFile::forget_sent() {
  size_t gone = 0;
  while (!ends_.empty() && ends_.front() <= sent_) {
    gone = ends_.front();
    ends_.pop_front();
  }
  if (gone == 0) return;
  out_.erase(0, gone);
  sent_ -= gone;
  for (size_t& e : ends_) e -= gone;
  marker_ = 0;  // it went with the first record
}

bool RecordFile::write_stream(Clock::time_point deadline, std::string& why) {
  // A reader that took part of a record and went: the next one is told, then gets it whole.
  if (cut_ && sent_ == 0 && marker_ == 0) {
    out_.insert(0, format_.after_cut);
    marker_ = format_.after_cut.size();
    for (size_t& e : ends_) e += marker_;
    cut_ = false;
  }
  stalled_ = false;
  sent_ += send(std::string_view(out_).substr(sent_), deadline, why);
  if (sent_ > 0) created_ = false;
  forget_sent();
  if (why.empty()) return true;
  // Still the same reader, only slow or stopped: the rest follows where this stopped.
  if (stalled_) return false;
  // The reader is gone (EPIPE) or the device failed: what it took of a record is lost to
  // it, so the record goes again whole after the line that says so.
  if (sent_ > 0) {
    out_.erase(0, marker_);
    for (size_t& e : ends_) e -= marker_;
    marker_ = sent_ = 0;
    cut_ = true;
  }
  return false;
}

bool RecordFile::flush(Clock::time_point deadline) {
  if (ends_.empty()) return true;
  std::string why;
  bool ok = false;
  // Removed, renamed away or replaced since the last record: the name is opened again.
  if (!still_named() && !open_name(why))
    why = "файл удалён или заменён / the file was removed or replaced: " + why;
  else
    ok = regular_ ? write_regular(deadline, why) : write_stream(deadline, why);
  if (ok) failure_.clear();
  else failure_ = why;
  return ok;
}

bool RecordFile::append(std::string_view record, Clock::time_point deadline) {
  out_ += record;
  ends_.push_back(out_.size());
  // A file that took nothing until the last deadline is not waited for again: what it
  // takes at once goes, the rest waits for the next record or the end.
  return flush(stalled_ ? Clock::now() : deadline);
}

void RecordFile::discard() {
  struct stat st {};
  if (created_ && fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size == 0 && still_named())
    ::unlink(path_.c_str());
  created_ = false;
}

}  // namespace glx
