#pragma once
// Whether the window's preset list is the device's, and the one gate that
// every command naming a preset by its place in that list goes through.
//
// THE RULE. A command that names a preset by its place (a switch, a save,
// Save As, a delete, a paste, a rename or style, an import into a slot, a
// move) goes to the device only while the list is sure: the list the window
// holds is the last one the device sent, changed since only by moves whose
// echo has come. Otherwise the command waits.
//
// Why the rule can be kept: the list's order changes only by moves, the
// device takes messages in order, and it answers each within
// kLongestAnswerMs or never.
// - Sent and awaited: a move waits for its echo, a list read for its
//   answer. Commands wait meanwhile (moves among them), so at most one
//   move and one list read are awaited, and no move goes out between a list
//   read and its answer: the list answer that comes then is the device's
//   list as it stands, and the moves sent before it are in it.
// - Lost: an echo not come within kEchoTimeoutMs, a list answer not come
//   within kLongestAnswerMs or come cut short, or an echo of a move the
//   window did not send. The list is then unsure, and is read again once
//   every move and list read still unanswered is kLongestAnswerMs old, so
//   that no answer to them can come any more: the list, then the current
//   preset, taken as the truth; every guessed move is dropped. Until that
//   list has come, what the device names by its place is dropped (rowNow
//   gives nothing): the reads bring it anew. A read that fails is made
//   again, kReadAttempts times in all; after that the user is told
//   ("Data transfer timeout. Please try again.") and the commands waiting
//   are dropped. The next command starts the reading again.
// - Waiting commands go out in order once the list is sure, each to the
//   preset the user chose, found again by its number. One that overwrites a
//   row (a save, Save As, delete, paste, rename, style, import) goes only
//   while that row still holds the preset the user saw there; otherwise it
//   is dropped and the user told. A save goes ahead of the switches that
//   wait: until they go, the edits are in the preset the device plays. A
//   switch that would leave a preset edited while it waited asks first,
//   as a click would.
// - "Loading data..." covers the window while a command waits or the list is
//   read again (once the window has shown a list).
//
// Owned by the instance's ZrModelPresetControl, whose list it reads and
// replaces; dropped with it at a disconnect (commands waiting then are
// dropped without a word: the device has gone).
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ZrPresetListModel.h"
#include "runtime/DialogSeam.h"
#include "runtime/Future.h"
#include "runtime/ListenerList.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}

class ZrModelPresetControl;

// A command that names a preset by its place in the list.
struct ZrPlaceCommand {
  enum class Kind {
    Switch,      // to the preset shown at `row`, wherever it is by then
    Move,        // the preset shown at `row` to place `to`
    Save,        // the working copy over the preset shown at `row`
    SaveEdited,  // the working copy into the preset the device plays
    Overwrite,   // a delete, paste, rename, style or import over the preset shown at `row`
  };
  Kind kind = Kind::Switch;
  // The row as the window shows it when the command is asked for (for
  // SaveEdited: the row of the preset the device plays).
  int row = 0;
  int to = -1;  // a move's new place
  const char* what = "";
  // Sends the command to `row` now; false when nothing went out.
  std::function<bool(int row)> send;
  // Runs once the command went out, with the row it went to; for a command
  // that waited, also when it was given up (with nothing).
  std::function<void(std::optional<int> row)> done;
};

class ZrPresetListSync {
 public:
  static constexpr qint64 kEchoTimeoutMs = 5'000;
  static constexpr qint64 kLongestAnswerMs = 15'000;
  static constexpr int kReadAttempts = 2;

  ZrPresetListSync(zr::Instance& instance, ZrModelPresetControl& control);
  ~ZrPresetListSync();
  ZrPresetListSync(const ZrPresetListSync&) = delete;
  ZrPresetListSync& operator=(const ZrPresetListSync&) = delete;

  // ---- the gate --------------------------------------------------------------------
  // Nothing awaited, nothing lost, nothing being read again.
  bool sure() const;
  // Sends `command` now when the list is sure and nothing waits before it
  // (`done` then runs before this returns, if it went out); otherwise it
  // waits. True when it went out or waits; false when it was to go now and
  // nothing went out (no device).
  bool send(ZrPlaceCommand command);
  // Commands waiting, oldest first (their `what`), for tests and the log.
  std::vector<QString> waiting() const;

  // ---- what the device says of its list ----------------------------------------------
  // The device's echo of a move.
  void moveEchoed(int from, int to);
  // A whole list answer: taken when a read awaits it, or unasked while the
  // list is in step; dropped otherwise.
  void listAnswered(std::vector<ZrPresetListModel> list);
  // A list answer cut short: the read failed.
  void listAnswerCut();
  // Where the preset is now that the device named by `deviceIndex`:
  // carried through the move awaited; nothing until a list read again has
  // come.
  std::optional<int> rowNow(int deviceIndex) const;

  // ---- reads -----------------------------------------------------------------------
  // Completes when the next list is taken; fails when the read under way
  // fails (timed out after kLongestAnswerMs, or not sent). Joins a read
  // under way; otherwise reads now.
  zr::Future<zr::Done> readList();

  // ---- for the benchmark, the tests and the log ----------------------------------------
  enum class Phase { InStep, Awaiting, Quiet, ReadingList, ReadingCurrent, GaveUp };
  Phase phase() const;
  // How long the last recovery took, from the request of the first lost
  // answer to the list in step again (virtual time in tests); -1 before any.
  qint64 lastRecoveryMs() const { return lastRecoveryMs_; }
  // Every command asked for, with the number of the preset it named as the
  // window showed it, before it is sent or waits.
  struct Asked {
    ZrPlaceCommand::Kind kind;
    const char* what;
    int row;
    std::optional<int32_t> number;
  };
  [[nodiscard]] zr::Subscription onAsked(std::function<void(const Asked&)> listener);

 private:
  struct Move {
    int from;
    int to;
    qint64 sentAtMs;
  };
  struct Held {
    ZrPlaceCommand command;
    std::optional<int32_t> number;  // of the preset named, as the window showed it
    bool leaveEdits = false;        // a switch the user let drop the edits
  };
  enum class Resync { None, Quiet, ReadingList, ReadingCurrent, GaveUp };

  qint64 now() const;
  std::optional<int32_t> numberAt(int row) const;
  std::optional<int> rowOf(int32_t number) const;
  void tellAsked(const ZrPlaceCommand& command);
  void hold(ZrPlaceCommand command);
  // Sends `command` to `row`; a move then waits for its echo.
  bool dispatch(ZrPlaceCommand& command, int row);
  // Sends the waiting commands while the list is sure.
  void flush();
  // Sends `held` to the preset the user chose, or gives it up.
  void sendHeld(Held& held);
  void askBeforeLeavingEdits();
  // An answer about the list was lost; `sentAtMs`: when its request went,
  // if an answer to it may still come.
  void lost(std::optional<qint64> sentAtMs, const char* why);
  void startResync();
  void waitThenRead();
  void readAgain();
  bool sendRead();
  void readTimedOut();
  void readCurrent();
  void readFailed();
  void resynced();
  void giveUp(bool tellTheUser);
  void take(std::vector<ZrPresetListModel> list);
  void failWaiters(zr::FutureError::Cause cause, const QString& why);
  void updateLoading();

  zr::Instance& instance_;
  ZrModelPresetControl& control_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::optional<Move> move_;
  // Moves a list answer showed made, whose echo may still come.
  std::vector<Move> endedMoves_;
  std::optional<qint64> readSentAtMs_;
  bool readIsResync_ = false;
  std::vector<zr::Promise<zr::Done>> listWaiters_;
  zr::Timer moveTimer_;
  zr::Timer readTimer_;
  zr::Timer quietTimer_;
  // The latest send among moves and list reads whose answer was lost.
  std::optional<qint64> lostSentAtMs_;
  // When the first request whose answer was lost went, until in step again.
  std::optional<qint64> lossStartedAtMs_;
  int lossesSinceInStep_ = 0;
  qint64 lastRecoveryMs_ = -1;
  Resync resync_ = Resync::None;
  int attempts_ = 0;
  zr::Future<zr::Done> currentRead_;
  std::deque<Held> held_;
  bool flushing_ = false;
  bool dropped_ = false;
  bool asking_ = false;
  bool listShown_ = false;
  zr::DialogSeam::DialogId loading_ = 0;
  zr::DialogSeam::DialogId question_ = 0;
  zr::ListenerList<std::function<void(const Asked&)>> askedListeners_;
};
