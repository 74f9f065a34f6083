// The record files' system calls: open with O_APPEND and mode 0600, one write for the
// whole record, fdatasync after it.
#include "terminal/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glx {

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<RecordFile>(new RecordFile(fd));
}

RecordFile::~RecordFile() { ::close(fd_); }

bool RecordFile::append(std::string_view record) {
  // On O_APPEND the kernel places the whole buffer at the end in one step. Only a full disk
  // or a signal can cut a write short; the rest then follows at once, so that the file
  // holds the record whole rather than its first half.
  std::string_view rest = record;
  const char* why = nullptr;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "write(2) wrote nothing";
      break;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  if (!why && ::fdatasync(fd_) != 0) why = std::strerror(errno);
  if (why && failure_.empty()) failure_ = why;
  return !why;
}

}  // namespace glx
