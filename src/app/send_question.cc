// SPDX-License-Identifier: MIT
#include "app/send_question.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/program_voice.h"

namespace corvane {
namespace {

constexpr std::string_view kQuestion = "send anyway? Enter sends, Esc quits without sending: ";
/// How long after an Esc the next byte of an escape sequence comes at the latest.
constexpr int kSequenceGapMs = 50;
constexpr char kEsc = '\x1b';
constexpr char kCtrlC = '\x03';

/// The terminal out of line mode, without echo and signal keys, for as long as it lives; the
/// termination signals are held meanwhile and readable from `signals()`.
class QuestionMode {
 public:
  explicit QuestionMode(int tty) : tty_(tty) {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &previous_mask_);
    signals_ = signalfd(-1, &held, SFD_CLOEXEC);
    have_mode_ = tcgetattr(tty_, &previous_) == 0;
    if (!have_mode_) return;
    termios raw = previous_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty_, TCSANOW, &raw);
  }
  ~QuestionMode() {
    if (have_mode_) tcsetattr(tty_, TCSANOW, &previous_);
    if (signals_ >= 0) close(signals_);
    // A signal held meanwhile is delivered here and acts as it would have without the question.
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  QuestionMode(const QuestionMode&) = delete;
  QuestionMode& operator=(const QuestionMode&) = delete;

  int signals() const { return signals_; }

 private:
  int tty_;
  termios previous_{};
  bool have_mode_ = false;
  sigset_t previous_mask_{};
  int signals_ = -1;
};

/// The next byte from `tty` within `timeout_ms` (-1: no limit); -1 at the end of the input or
/// when the time is up, -2 when a termination signal came.
int NextByte(int tty, int signals, int timeout_ms) {
  pollfd fds[2] = {{tty, POLLIN, 0}, {signals, POLLIN, 0}};
  const int ready = poll(fds, signals >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0) return -1;
  if (fds[1].revents & POLLIN) return -2;
  char byte;
  if (read(tty, &byte, 1) != 1) return -1;
  return static_cast<unsigned char>(byte);
}

/// Passes over the rest of an escape sequence whose byte after the Esc is `first`: a control
/// sequence ("[", parameters, a final byte from '@' to '~'), a single shift ("O" and one byte),
/// or an Alt key (that one byte). Returns -2 when a termination signal came.
int SkipSequence(int tty, int signals, int first) {
  if (first == 'O') return NextByte(tty, signals, kSequenceGapMs);
  if (first != '[') return first;
  for (;;) {
    const int byte = NextByte(tty, signals, kSequenceGapMs);
    if (byte < 0 || (byte >= '@' && byte <= '~')) return byte;
  }
}

}  // namespace

SendAnswer AskToSend(int tty) {
  const std::string question = kCorvane.Message(kQuestion);
  (void)!write(tty, question.data(), question.size());
  SendAnswer answer = SendAnswer::kQuit;
  {
    QuestionMode mode(tty);
    for (;;) {
      const int byte = NextByte(tty, mode.signals(), -1);
      if (byte == -1 || byte == -2) break;
      if (byte == '\r' || byte == '\n') {
        answer = SendAnswer::kSend;
        break;
      }
      if (byte == kCtrlC) {
        answer = SendAnswer::kBreak;
        break;
      }
      if (byte != kEsc) continue;
      // A lone Esc quits; one followed at once by more is a key's sequence, passed over whole.
      const int next = NextByte(tty, mode.signals(), kSequenceGapMs);
      if (next == -1 || SkipSequence(tty, mode.signals(), next) == -2) break;
    }
  }
  (void)!write(tty, "\n", 1);
  return answer;
}

}  // namespace corvane
