#pragma once
// A log file that every running copy of the library appends to. Each entry
// reaches the file as one write at its end as the file stands at that
// moment, whoever else writes, starts the file afresh or deletes it.
//
// POSIX: one descriptor opened for appending, and opened again when the path
// no longer names the file it holds (deleted or replaced by someone else).
// Windows: the file is opened by path for each entry, sharing reading,
// writing and deletion, so that no copy holding it keeps another from
// logging or from starting it afresh.
//
// Thread safety: none; the owner serialises every call.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace zr {

class SharedLogFile {
public:
  SharedLogFile() = default;
  ~SharedLogFile();
  SharedLogFile(const SharedLogFile&) = delete;
  SharedLogFile& operator=(const SharedLogFile&) = delete;

  // Starts `file` afresh: created (never through a symlink) or emptied in
  // place, so that another copy's descriptor keeps appending to it. False
  // when it cannot be created; appends then go nowhere.
  bool start(const juce::File& file);

  // Appends `size` bytes as one write; failures are dropped.
  void append(const char* bytes, std::size_t size);

private:
  juce::File file_;
#if !defined(_WIN32)
  // Reopens the path for appending unless the open descriptor is the file
  // the path names; false when there is no file to write.
  bool holdsThePathsFile();
  // Opens the path with `flags` and notes which file it is.
  bool openDescriptor(int flags);
  void closeDescriptor();

  int descriptor_ = -1;
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
#endif
};

}  // namespace zr
