/*
 * Names each process's working files "work-<pid>-<name>" and removes working files in a folder. A
 * process removes its own files by a name pattern. Files of other processes are removed when their
 * owner no longer runs or when they are older than kLeftWorkFileAgeHours. Whether a process runs
 * is checked per platform: Windows opens the process and reads its exit code, elsewhere kill with
 * signal 0 is used. Symlinks are always skipped.
 */
#include "link/WorkFiles.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zr {
namespace {

constexpr const char* kPrefix = "work-";

// The id in "work-<id>-…", or -1 when the name has not that form.
std::int64_t ownerOf(const juce::String& name) {
  if (!name.startsWith(kPrefix)) return -1;
  const juce::String rest = name.substring(static_cast<int>(std::strlen(kPrefix)));
  const int dash = rest.indexOfChar('-');
  // dash <= 0 refuses an empty id, and dash > 10 caps the id at ten digits so it fits int64. For
  // example "work-1234-Temporary.wav" gives rest "1234-Temporary.wav", dash 4 and owner 1234.
  if (dash <= 0 || dash > 10 || !rest.substring(0, dash).containsOnly("0123456789")) return -1;
  return rest.substring(0, dash).getLargeIntValue();
}

// The working files from before they carried a process id: the capture's
// (a rate, digits perhaps with a fraction, and ".wav") and the converted IR.
bool isUnownedWorkFile(const juce::String& name) {
  if (name == "Temporary.wav") return true;
  if (!name.endsWithIgnoreCase(".wav")) return false;
  const juce::String rate = name.dropLastCharacters(4);
  // "48000.wav" and "44100.5.wav" match; ".wav" leaves an empty rate and ".5.wav" starts with a
  // dot, so neither matches.
  return rate.isNotEmpty() && rate.containsOnly("0123456789.") && juce::CharacterFunctions::isDigit(rate[0]);
}

bool olderThanLeftAge(const juce::File& file) {
  return juce::Time::getCurrentTime() - file.getLastModificationTime() >
         juce::RelativeTime::hours(static_cast<double>(kLeftWorkFileAgeHours));
}

}  // namespace

#if defined(_WIN32)

std::int64_t currentProcessId() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

bool processRuns(std::int64_t id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  // ERROR_INVALID_PARAMETER means no process has this id; any other failure, such as access
  // denied, means it exists.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // refused: it runs
  DWORD code = 0;
  // A handle can still open for a process that has exited; its exit code then differs from
  // STILL_ACTIVE, so it counts as not running.
  const bool running = GetExitCodeProcess(process, &code) != 0 && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

#else

std::int64_t currentProcessId() { return static_cast<std::int64_t>(::getpid()); }

bool processRuns(std::int64_t id) {
  // Zero and negative ids would address process groups in kill, and ids that pid_t cannot hold
  // would be truncated, so both count as not running.
  if (id <= 0 || id != static_cast<pid_t>(id)) return false;
  // Signal 0 only tests existence; EPERM means the process exists but belongs to another user.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

#endif

juce::String workFileName(const juce::String& name) {
  return kPrefix + juce::String(currentProcessId()) + "-" + name;
}

void removeOwnWorkFiles(const juce::File& folder, const juce::String& namePrefix) {
  if (!folder.isDirectory()) return;
  // The wildcard pattern is "work-<own pid>-<namePrefix>*", so other processes' files never match.
  for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, workFileName(namePrefix) + "*"))
    if (!file.isSymbolicLink()) file.deleteFile();
}

void removeLeftWorkFiles(const juce::File& folder) {
  if (!folder.isDirectory()) return;
  for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false)) {
    if (file.isSymbolicLink()) continue;
    const juce::String name = file.getFileName();
    const std::int64_t owner = ownerOf(name);
    // This process's own files pass processRuns, so they go only after the age limit; unprefixed
    // names go only if they are an old working-file name and old enough.
    const bool left = owner >= 0 ? !processRuns(owner) || olderThanLeftAge(file)
                                 : isUnownedWorkFile(name) && olderThanLeftAge(file);
    // Deleting a name never follows a symlink put there since.
    if (left) file.deleteFile();
  }
}

}  // namespace zr
