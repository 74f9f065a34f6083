// The terminal's signal plumbing: the handlers and the few flags they may touch. Handlers
// only set the break flag, write the signal's number to the self-pipe, or, for a fatal
// signal, put the terminal back with async-signal-safe calls. All else is the reader's.
#pragma once

#include <termios.h>

#include <atomic>

namespace glx::signals {

// Set by SIGINT (Ctrl+C, or sent from outside); read by write_text.
std::atomic<bool>& break_request();

// SIGINT sets the break request; SIGTERM, SIGHUP, SIGTSTP, SIGCONT and SIGWINCH write their
// number as one byte to `pipe_fd`; the fatal signals restore the terminal and re-raise.
void install(int pipe_fd);
// Puts back the handlers that were there before install.
void uninstall();

// While armed, a fatal signal resets the attributes, the auto-wrap and the cursor on
// `out_fd`, leaving the cursor at the position last given, and puts `saved` back on `in_fd`.
void arm(int in_fd, int out_fd, const termios& saved);
void disarm();
void set_cursor(int row, int col);

// Ends or stops the process by `sig` with its default action (SIGTSTP returns once the
// process is continued, with the handler back in place).
void raise_default(int sig);

}  // namespace glx::signals
