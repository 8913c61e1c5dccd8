#include "link/SharedLogFile.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zr {

#if defined(_WIN32)

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

SharedLogFile::~SharedLogFile() = default;

bool SharedLogFile::start(const juce::File& file) {
  file_ = file;
  // Emptied, not deleted: a file deleted while another copy has it open
  // stays in the way of a new one until that copy closes it.
  const HANDLE handle = CreateFileW(file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, kShareAll, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

void SharedLogFile::append(const char* bytes, std::size_t size) {
  if (file_ == juce::File()) return;
  // Append access alone: every write lands at the file's end.
  const HANDLE handle = CreateFileW(file_.getFullPathName().toWideCharPointer(), FILE_APPEND_DATA, kShareAll,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(handle);
}

#else

namespace {

constexpr int kAppendFlags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kPrivate = 0600;

}  // namespace

SharedLogFile::~SharedLogFile() { closeDescriptor(); }

void SharedLogFile::closeDescriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

bool SharedLogFile::openDescriptor(int flags) {
  closeDescriptor();
  descriptor_ = ::open(file_.getFullPathName().toRawUTF8(), flags, kPrivate);
  struct stat held {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &held) != 0) {
    closeDescriptor();
    return false;
  }
  device_ = held.st_dev;
  inode_ = held.st_ino;
  return true;
}

bool SharedLogFile::start(const juce::File& file) {
  file_ = file;
  // Emptied in place rather than deleted: a copy that started earlier keeps
  // appending to the same file instead of to a deleted one.
  return openDescriptor(kAppendFlags | O_TRUNC);
}

bool SharedLogFile::holdsThePathsFile() {
  if (file_ == juce::File()) return false;
  struct stat named {};
  if (descriptor_ >= 0 && ::stat(file_.getFullPathName().toRawUTF8(), &named) == 0 && named.st_dev == device_ &&
      named.st_ino == inode_)
    return true;
  return openDescriptor(kAppendFlags);
}

void SharedLogFile::append(const char* bytes, std::size_t size) {
  if (!holdsThePathsFile()) return;
  while (size > 0) {
    const ssize_t written = ::write(descriptor_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

#endif

}  // namespace zr
