// The terminal's signal plumbing: the handlers and the few flags they may touch. Handlers
// only set the break flag, write the signal's number to the self-pipe, or, for a fatal
// signal, put the terminal back with async-signal-safe calls. All else is the terminal's.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <string_view>

namespace glx::signals {

// Into the program's own screen: the alternate screen, auto-wrap off (writing the last cell
// must not scroll).
inline constexpr const char kEnterScreen[] = "\x1b[?1049h\x1b[?7l";
// Back to the user's screen as it was before the start: plain attributes first, auto-wrap
// on, a visible cursor, the main screen with its own cursor.
inline constexpr const char kLeaveScreen[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
// After output that was cut off: CAN ends an escape sequence left open, and a synchronised
// update left open is closed, so that what follows is not swallowed.
inline constexpr const char kAfterCut[] = "\x18\x1b[?2026l";

// Set by SIGINT (Ctrl+C, or sent from outside); read by write_text.
std::atomic<bool>& break_request();

// SIGINT sets the break request; SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT and SIGWINCH
// write their number as one byte to `pipe_fd`; every other signal that would end the
// process restores the terminal first and then ends it as it would have; SIGPIPE and
// SIGXFSZ are ignored. A signal ignored at the start (nohup, `cmd &` from a script) stays
// ignored, but for the faults a program cannot go on after.
void install(int pipe_fd);
// Puts back the handlers that were there before install.
void uninstall();

// What the restore needs: the terminal's descriptors, its settings as found, the raw ones,
// and the file status flags to put back on `out` (-1: none were changed).
struct Modes {
  int in = -1;
  int out = -1;  // never blocks
  int err = -1;  // where the parting words go: `out` when standard error is the terminal
  termios saved{};
  termios raw{};
  int out_flags = -1;
};
// Sets raw mode with the restore armed first, so that no fatal signal can find the terminal
// raw and unarmed; no other thread restores while the settings change. False when the
// terminal refuses them (nothing is changed then) or a fatal signal is ending the process.
bool enter(const Modes& modes);
// Armed: a fatal signal in any thread writes kAfterCut and kLeaveScreen to `out` (waiting
// a moment at most for room), puts `saved` and `out_flags` back, once; every other thread
// that takes a fatal signal meanwhile waits for that before it ends the process.
// True when a fatal signal has taken the restore over (or done it) on another thread.
bool restore_taken();
// To be called once the settings are back: until then the restore stays armed. False when
// a fatal signal has taken the restore over; returns once it is done there.
bool disarm();

// A line or two for standard error on every way out by a signal (the normal ways out say
// them themselves): empty for none. Any thread; the last words given are the ones said.
void set_parting_words(std::string_view words);
// A record being written to its files, for as long as this object lives. Meanwhile the
// ways out by a signal (SIGTERM, SIGHUP, the break while the notice shows, every fatal
// one) wait for it, at most kRecordWaitMs, before they say the parting words and end the
// process; once one of them has begun, no record write begins. On the writing thread the
// signals that end the process from outside are blocked meanwhile, so that their handler
// runs on another thread, which can wait. The writer says its parting words first as if
// the record were lost, and again once it is written.
inline constexpr long kRecordWaitMs = 1000;
class RecordWrite {
 public:
  RecordWrite();
  ~RecordWrite();
  RecordWrite(const RecordWrite&) = delete;
  RecordWrite& operator=(const RecordWrite&) = delete;
  // False: the process is ending by a signal; nothing is to be written.
  bool may_write() const { return may_; }

 private:
  sigset_t old_{};
  bool may_ = false;
};

// Says them (bounded, never blocking on a terminal that reads nothing) and ends the process
// by `sig` with its default action; SIGTSTP instead stops it and returns once continued,
// with the handler back in place.
void raise_default(int sig);
// Says them and ends the process with `status`.
[[noreturn]] void exit_now(int status);

}  // namespace glx::signals
