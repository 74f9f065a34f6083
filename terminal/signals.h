// The terminal's signal plumbing: the handlers and the few flags they may touch. Handlers
// only set the break flag, write the signal's number to the self-pipe, or, for a fatal
// signal, put the terminal back with async-signal-safe calls. All else is the terminal's.
#pragma once

#include <termios.h>

#include <atomic>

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
// write their number as one byte to `pipe_fd`; the fatal signals restore the terminal and
// end the process. A signal ignored at the start (nohup, `cmd &` from a script) stays
// ignored.
void install(int pipe_fd);
// Puts back the handlers that were there before install.
void uninstall();

// While armed, a fatal signal in any thread writes kAfterCut and kLeaveScreen to `out_fd`
// (waiting a moment at most for room) and puts `saved` back on `in_fd`, once; every other
// thread that takes a fatal signal meanwhile waits for that before it ends the process.
void arm(int in_fd, int out_fd, const termios& saved);
// False when a fatal signal has taken the restore over; returns once it is done there.
bool disarm();

// Ends or stops the process by `sig` with its default action (SIGTSTP returns once the
// process is continued, with the handler back in place).
void raise_default(int sig);

}  // namespace glx::signals
