// The record file's system calls: the safe open (no symbolic link followed, an existing
// file checked on its descriptor), one O_APPEND write per record with fdatasync after it,
// a failed write cut back off the file, and the name looked up again before each record.
#include "terminal/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glx {
namespace {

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

// Whether a regular file ends as a whole record does: read through a descriptor of its own,
// as ours only writes. True when that cannot be read (nothing is claimed then).
bool ends_whole(int fd, off_t size, const std::string& end) {
  if (size == 0 || end.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int r = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (r < 0) return true;
  const off_t want = static_cast<off_t>(end.size());
  std::string tail(end.size(), '\0');
  const bool whole = size >= want && ::pread(r, tail.data(), tail.size(), size - want) == want &&
                     tail == end;
  ::close(r);
  return whole;
}

}  // namespace

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, Format format,
                                             std::string& error) {
  std::unique_ptr<RecordFile> file(new RecordFile(path, std::move(format)));
  if (!file->open_name(error)) return nullptr;
  return file;
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::open_name(std::string& error) {
  // Non-blocking for the open only: a FIFO with no reader is an error here, not a hang.
  const int fd = ::open(path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                        0600);
  if (fd < 0) {
    struct stat link {};
    if (errno == ELOOP && ::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      error = "символическая ссылка, по ней не переходим / a symbolic link, which is not followed";
    else if (errno == ENXIO)
      error = "у канала нет читателя / a FIFO with no reader";
    else
      error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  error = refusal(st);
  if (!error.empty()) {
    ::close(fd);
    return false;
  }
  // A record waits for a slow reader of a FIFO rather than being cut by a full pipe.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  regular_ = S_ISREG(st.st_mode);
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  cut_ = regular_ && !ends_whole(fd, st.st_size, format_.end);
  return true;
}

bool RecordFile::still_named() {
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

bool RecordFile::write_all(std::string_view bytes, std::string& why) {
  // On O_APPEND the kernel places the whole buffer at the end in one step; only a full
  // disk, a size limit or a signal cuts it short, and the rest is tried at once to learn
  // which.
  off_t start = -1;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "write(2) wrote nothing";
      break;
    }
    if (start < 0 && regular_) start = ::lseek(fd_, 0, SEEK_CUR) - n;
    done += static_cast<size_t>(n);
  }
  // A FIFO, a terminal, /dev/null: nothing to flush, and fdatasync refuses them.
  if (why.empty() && regular_ && ::fdatasync(fd_) != 0) why = std::strerror(errno);
  if (why.empty()) return true;
  // Taken back: the file ends where the record began. What went into a pipe or a device
  // cannot be, and the next record starts after a line saying so.
  if (done > 0 && (!regular_ || start < 0 || ::ftruncate(fd_, start) != 0)) cut_ = true;
  return false;
}

bool RecordFile::append(std::string_view record) {
  std::string why;
  bool ok = false;
  // Removed, renamed away or replaced since the last record: the name is opened again.
  if (!still_named() && !open_name(why))
    why = "файл удалён или заменён / the file was removed or replaced: " + why;
  else {
    std::string bytes = cut_ ? format_.after_cut : std::string();
    bytes += pending_;
    bytes += record;
    ok = write_all(bytes, why);
  }
  if (ok) {
    pending_.clear();
    unwritten_ = 0;
    cut_ = false;
    failure_.clear();
    return true;
  }
  pending_ += record;
  ++unwritten_;
  failure_ = why;
  return false;
}

}  // namespace glx
