#pragma once
// Whether the window's preset list is the device's, and the one gate that
// every command naming a preset goes through.
//
// THE RULE. A command names the preset the user chose by its number, taken
// from what the window drew at the moment of choosing (a click, a menu
// opened on a row, a sheet or question opened for a row, rows ticked, a
// drag started, Save As's slot picked) and kept through every question,
// sheet and wait. It goes to the device, to the row that preset holds then,
// only while the list is sure: the list the window holds is the last one
// the device sent, changed since only by moves whose echo has come.
// Otherwise it waits. It goes to that preset or not at all (then the user
// is told); never to another.
//
// Why the rule can be kept: the list's order changes only by moves, the
// device takes messages in order and answers them in order, each within
// kLongestAnswerMs or never, on its one cable.
// - Sent and awaited: a move waits for its echo, a list read for its
//   answer. Commands wait meanwhile (moves among them), so at most one
//   move and one list read are awaited, and no move goes out between a list
//   read and its answer: the list answer that comes then is the device's
//   list as it stands, and the moves sent before it are in it.
// - Said while a move is unconfirmed: what the device says by place (its
//   own preset change, preset data, a name or style) before the move's
//   echo may have been said before the move or, when the echo is lost,
//   after it. It is placed only once the echo comes (then it was said
//   before the move, and is carried through it); when the move is lost it
//   is dropped and the device is asked again.
// - Lost: an echo not come within kEchoTimeoutMs, a list answer not come
//   within kLongestAnswerMs or come cut short, or an echo of a move the
//   window did not send. The list is then unsure and is read again at once:
//   since the device answers in order, the answer to that read comes after
//   every answer to what was sent before it, or there is none to come. The
//   list, then the current preset, are taken as the truth; every guessed
//   move is dropped. Until that list has come, what the device names by
//   its place is dropped: the reads bring it anew. A read that fails is
//   made again, kReadAttempts times in all; after that the user is told
//   ("Data transfer timeout. Please try again.") and the commands waiting
//   are dropped. The next command starts the reading again.
// - The device's word: a switch, a save, a paste, a rename or a style is
//   taken as done only when the device has answered it (the preset it
//   plays now, the slot's name, the copy's echo, the name's or style's
//   echo: ZrPlaceCommand::answer). Until then it is awaited as a move is,
//   and the commands behind it wait. Several of those answers are our
//   reading of the device: one that is overdue (kEchoTimeoutMs) is no
//   failure by itself. The list, the current preset and the edited flag
//   are read again, and what they show decides whether the device took it
//   (ZrPlaceCommand::landed); the user is told only when it did not.
// - A read by place changes nothing: it goes whenever the list is the
//   device's, ahead of the commands that wait.
// - Waiting commands go out in order once the list is sure, each to the
//   preset it names, wherever that preset is by then. A save (Save As
//   included) goes only while the device still plays the preset whose
//   working copy the user saved; otherwise it is dropped and the user told.
//   A save goes ahead of the switches that wait: until they go, the edits
//   are in the preset the device plays.
// - No edit dropped unasked: a switch never drops edits the device's
//   working copy holds (ZrWorkingCopy, as the device said) unless the user
//   chose to leave that very copy; otherwise it asks first, about the
//   preset the device plays. Closing that question keeps the preset and
//   its edit. A save stores only the working copy the user saved: when the
//   unit has left it meanwhile, nothing is saved and the user is told.
// - The busy cover ("Loading data...") dims the window while a command
//   waits or the list is read again (once the window has shown a list).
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

// A command that names a preset.
struct ZrPlaceCommand {
  enum class Kind {
    Switch,      // to the preset `number`
    Move,        // the preset `number` to place `to`
    Save,        // the working copy of the preset `played` over the preset `number`
    SaveEdited,  // the working copy into its own preset: `number` and `played` alike
    Overwrite,   // a delete, paste, rename, style or import over the preset `number`
    Read,        // the preset `number` read (an export, a paste's read)
  };
  Kind kind = Kind::Switch;
  // The preset the user chose, by its number, as the window drew it then.
  int number = -1;
  // For a save: the preset whose working copy the user saved (the one the
  // window showed as played when the user chose to save).
  std::optional<int> played;
  int to = -1;  // a move's new place
  const char* what = "";
  // Sends the command to `row` now; false when nothing went out.
  std::function<bool(int row)> send;
  // Runs once the command was taken, with the row it went to: for a
  // command with an `answer`, once the device said so (or a read showed
  // it); for the others once it went out. Or it was given up (with
  // nothing): its preset is gone, the device plays another preset or
  // working copy than the one saved, the device did not take it, the list
  // could not be read again, or the user closed the question a waiting
  // switch asked. A switch replaced by a later one hears nothing: the later
  // one goes in its stead.
  std::function<void(std::optional<int> row)> done;
  // The device's push that says it took the command, naming the row it
  // went to (0: none awaited here; a move's echo is awaited on its own, a
  // delete's or an import's acknowledgement by its job).
  int64_t answer = 0;
  // Whether the device holds what the command wrote, judged on the list,
  // current preset and edited flag read back when the answer is overdue.
  std::function<bool(int row)> landed = {};
  // Runs once the device took it, before `done`.
  std::function<void(int row)> taken = {};
  // A switch: the working copy whose edits the user chose to leave
  // (ZrWorkingCopy::serial).
  std::optional<std::uint64_t> leaves = {};
};

class ZrPresetListSync {
 public:
  static constexpr qint64 kEchoTimeoutMs = 5'000;
  // A command that waits only behind another's answer, which usually comes
  // within a few pump ticks, dims the window only after this long: no
  // flicker for a rename's style behind its name.
  static constexpr qint64 kCoverGraceMs = 250;
  static constexpr qint64 kLongestAnswerMs = 15'000;
  static constexpr int kReadAttempts = 2;

  ZrPresetListSync(zr::Instance& instance, ZrModelPresetControl& control);
  ~ZrPresetListSync();
  ZrPresetListSync(const ZrPresetListSync&) = delete;
  ZrPresetListSync& operator=(const ZrPresetListSync&) = delete;

  // ---- the gate --------------------------------------------------------------------
  // Nothing awaited, nothing lost, nothing being read again.
  bool sure() const;
  // The window's list is the device's: nothing awaited, and the list not
  // being read (the current preset may be).
  bool listIsDevices() const;
  // Sends `command` now when the list is sure and nothing waits before it
  // (`done` then runs before this returns); otherwise it waits. True when it
  // went out, waits, or was given up with the user told; false when it was
  // to go now and nothing went out (no device).
  bool send(ZrPlaceCommand command);
  // Commands waiting, oldest first (their `what`), for tests and the log.
  std::vector<QString> waiting() const;

  // ---- what the device says of its list ----------------------------------------------
  // The device's echo of a move.
  void moveEchoed(int from, int to);
  // The device's push `notice` naming the row `row` (its place in the
  // window's list now): the answer a command awaits, when it is that one.
  void answered(int64_t notice, int row);
  // A whole list answer: taken when a read awaits it, or unasked while the
  // list is in step; dropped otherwise.
  void listAnswered(std::vector<ZrPresetListModel> list);
  // A list answer cut short: the read failed.
  void listAnswerCut();
  // What the device said of the preset at `deviceIndex` of its list:
  // `apply` runs with the row that preset has in the window's list, now, or
  // once the move awaited is echoed (carried through it; then the event
  // bus hears `notice` again, since those listening heard it before the
  // change), or never (dropped while the list is read again, or when the
  // move awaited is lost: the device is asked again).
  void place(int deviceIndex, int64_t notice, std::function<void(int row)> apply);

  // ---- reads -----------------------------------------------------------------------
  // Completes when the next list is taken; fails when the read under way
  // fails (timed out after kLongestAnswerMs, or not sent). Joins a read
  // under way; otherwise reads now.
  zr::Future<zr::Done> readList();

  // ---- for the benchmark, the tests and the log ----------------------------------------
  enum class Phase { InStep, Awaiting, ReadingList, ReadingCurrent, GaveUp };
  Phase phase() const;
  // How long the last recovery took, from the request of the first lost
  // answer to the list in step again (virtual time in tests); -1 before any.
  qint64 lastRecoveryMs() const { return lastRecoveryMs_; }
  // Every command asked for, with the preset it names, before it is sent or
  // waits; `row` is where the window's list holds that preset then.
  struct Asked {
    ZrPlaceCommand::Kind kind;
    const char* what;
    int row;
    int number;
    std::optional<int> played;
  };
  [[nodiscard]] zr::Subscription onAsked(std::function<void(const Asked&)> listener);

 private:
  struct Move {
    int from;
    int to;
    qint64 sentAtMs;
  };
  // A command sent whose answer is awaited: the row it went to, when it
  // went, and whether its answer is overdue (then the read again under way
  // decides whether the device took it).
  struct Awaited {
    ZrPlaceCommand command;
    int row;
    qint64 sentAtMs;
    bool overdue = false;
  };
  // Something the device said by place while a move was unconfirmed.
  struct Said {
    int deviceIndex;
    int64_t notice;
    std::function<void(int row)> apply;
  };
  enum class Resync { None, ReadingList, ReadingCurrent, GaveUp };

  qint64 now() const;
  void tellAsked(const ZrPlaceCommand& command);
  void hold(ZrPlaceCommand command);
  // Sends `command` to the row its preset holds now, or gives it up; the
  // row it went to.
  std::optional<int> go(ZrPlaceCommand& command);
  // Sends `command` to `row`; a move then waits for its echo.
  bool dispatch(ZrPlaceCommand& command, int row);
  // A command that went out to `row`: it awaits its answer, or it is done.
  void wentOut(ZrPlaceCommand command, int row);
  // The awaited command was taken (`row`) or not (nothing): done, and the
  // user told when it was not.
  void endAwaited(std::optional<int> row);
  // After a read again: whether the device holds what the awaited command
  // wrote.
  void judgeAwaited();
  // A switch that would drop edits of the device's working copy that the
  // user was not asked about.
  bool leavesEditsUnasked(const ZrPlaceCommand& command) const;
  // Why a save cannot go: the device no longer plays the preset whose
  // working copy the user saved (null: it can).
  const char* saveRefusal(const ZrPlaceCommand& command) const;
  // Sends the waiting commands while the list is sure.
  void flush();
  void askBeforeLeavingEdits();
  // Tells the user, once, that commands were dropped.
  void tellDropped();
  // What was said while the move was unconfirmed: ambiguous now.
  void dropSaid(const char* why);
  // An answer about the list was lost; `sentAtMs`: when its request went.
  void lost(std::optional<qint64> sentAtMs, const char* why);
  void startResync();
  void readAgain();
  bool sendRead();
  void readTimedOut();
  void readCurrent();
  void readFlag();
  // A read of the read again answered (true), or failed: read again or given up.
  bool readEnded(const zr::Future<zr::Done>::Outcome& outcome);
  void readFailed();
  void resynced();
  void giveUp(bool tellTheUser);
  void take(std::vector<ZrPresetListModel> list);
  void failWaiters(zr::FutureError::Cause cause, const QString& why);
  void updateCover();

  zr::Instance& instance_;
  ZrModelPresetControl& control_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::optional<Move> move_;
  std::optional<Awaited> awaited_;
  zr::Timer answerTimer_;
  zr::Timer coverGrace_;
  // The edited flag is read again after the current preset (a save is judged on it).
  zr::Future<zr::Done> flagRead_;
  // Moves a list answer showed made, whose echo may still come.
  std::vector<Move> endedMoves_;
  std::vector<Said> said_;
  std::optional<qint64> readSentAtMs_;
  bool readIsResync_ = false;
  std::vector<zr::Promise<zr::Done>> listWaiters_;
  zr::Timer moveTimer_;
  zr::Timer readTimer_;
  // When the first request whose answer was lost went, until in step again.
  std::optional<qint64> lossStartedAtMs_;
  int lossesSinceInStep_ = 0;
  qint64 lastRecoveryMs_ = -1;
  Resync resync_ = Resync::None;
  int attempts_ = 0;
  zr::Future<zr::Done> currentRead_;
  std::deque<ZrPlaceCommand> held_;
  bool flushing_ = false;
  bool dropped_ = false;
  // A save not sent because the device left its working copy: told once.
  bool copyLeft_ = false;
  bool asking_ = false;
  bool listShown_ = false;
  zr::DialogSeam::DialogId cover_ = 0;
  zr::DialogSeam::DialogId question_ = 0;
  zr::ListenerList<std::function<void(const Asked&)>> askedListeners_;
};
