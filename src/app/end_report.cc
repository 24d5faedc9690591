// SPDX-License-Identifier: MIT
#include "app/end_report.h"

#include <string.h>

#include <algorithm>

#include "platform/program_voice.h"

namespace corvane {
namespace {

std::string TitleName(int track) {
  return track == 0 ? "the disc title" : "track " + std::to_string(track);
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-./+,:@%=") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

EndReport::EndReport(std::ostream& err, std::vector<int> planned, std::string file,
                     std::optional<TrackList> tracks, bool err_is_console,
                     std::vector<std::string> options)
    : err_(err),
      planned_(std::move(planned)),
      file_(std::move(file)),
      tracks_(std::move(tracks)),
      err_is_console_(err_is_console),
      options_(std::move(options)) {}

void EndReport::OnTitleStart(const RunTitle& title) {
  current_track_ = title.track;
  current_text_ = std::string(title.text);
  character_.reset();
}

void EndReport::OnCharacter(const RunTitle&, size_t index) {
  character_ = index;
  character_sent_ = false;
}

void EndReport::OnCode(const SentCode& code) {
  sent_ = true;
  if (character_ && code.character == character_) character_sent_ = true;
}

void EndReport::OnTitleEnd(const RunTitle&) {
  ++titles_done_;
  current_track_.reset();
}

void EndReport::OnRunEnd(const RunEnd& end) {
  // The titles whose codes the line damaged past knowing what the deck took.
  for (const TitleToCheck& title : end.titles_to_check) doubtful_.insert(title.track);
  // A code the deck may or may not have got: its title may hold a key it did not mean.
  in_doubt_ = end.code_in_doubt;
  if (in_doubt_ && current_track_) doubtful_.insert(*current_track_);
  if (err_is_console_ && current_track_) err_ << "\n";
  kCorvane.Say(err_, HowItEnded(end));
  std::string check;
  for (int track : doubtful_) check += (check.empty() ? "" : ", ") + std::to_string(track);
  if (!check.empty()) {
    kCorvane.Say(err_, "titles that may be wrong on the deck: " + check);
    kCorvane.Say(err_,
                 "the deck adds what it types to a title it already has: clear these on the deck "
                 "before they are sent again");
  }
  const std::string again = page_ ? "" : SendAgain();
  if (!again.empty()) {
    kCorvane.Say(err_, std::string("to send ") +
                           (titles_done_ < planned_.size() ? "the rest" : "them") +
                           " again: " + again);
  }
}

std::string EndReport::HowItEnded(const RunEnd& end) const {
  const std::string sent =
      sent_ ? Plural(titles_done_, "title") + " of " + std::to_string(planned_.size()) + " sent"
      : in_doubt_ ? "nothing was sent but perhaps the first code"
                  : "nothing was sent";
  std::string during = current_track_ ? " during " + TitleName(*current_track_) : "";
  // The console shows a character before its code goes out: an Esc between the two (it is
  // looked for there) leaves it on the console and not on the deck; a Ctrl-C or a signal may have
  // come there too, or while the code went out. A failed code says itself what is known of it.
  const bool unsent = current_track_ && character_ && !character_sent_;
  const bool stopped = end.how == RunEnd::How::kBreak || end.how == RunEnd::How::kSignal;
  if (unsent && stopped) {
    during += " (the console shows its character " + std::to_string(*character_ + 1) + " ('" +
              current_text_[*character_] + "'), which may not have gone out)";
  }
  switch (end.how) {
    case RunEnd::How::kDone:
      return "done: " + Plural(titles_done_, "title") + " sent";
    case RunEnd::How::kEsc:
      if (current_track_ && character_) {
        return std::string(page_ ? "stopped at " : "stopped by Esc at ") +
               TitleName(*current_track_) + "'s character " + std::to_string(*character_ + 1) +
               " ('" + current_text_[*character_] + "'" +
               (unsent ? ", on the console only: it did not go out" : "") +
               "), with the deck's name entry left open: finish or cancel it on the deck; " + sent;
      }
      return (page_ ? "stopped" : "stopped by Esc") + during + "; " + sent;
    case RunEnd::How::kBreak:
      return "stopped by Ctrl-C" + during + "; " + sent;
    case RunEnd::How::kSignal:
      return "stopped by signal " + std::to_string(end.signal) + " (" + strsignal(end.signal) +
             ")" + during + "; " + sent;
    default:
      return "stopped by the error above" + during + "; " + sent;
  }
}

std::string EndReport::SendAgain() const {
  if (!sent_ && !in_doubt_) return "";
  // A title the deck may have written on a track this run does not send is only cleared.
  std::set<int> again;
  for (int track : doubtful_) {
    if (std::find(planned_.begin(), planned_.end(), track) != planned_.end()) again.insert(track);
  }
  for (size_t i = titles_done_; i < planned_.size(); ++i) again.insert(planned_[i]);
  if (again.empty()) return "";
  std::string command = "corvane";
  for (const std::string& option : options_) {
    command += ' ';
    command += ShellWord(option);
  }
  std::set<int> universe;
  if (tracks_) {
    // The file's other tracks are unknown here: join only neighbouring numbers, and leave no
    // range open, so that nothing the run left out is sent.
    for (int track = 0; track <= TrackList::kLastTrack; ++track) universe.insert(track);
  } else {
    universe.insert(planned_.begin(), planned_.end());
  }
  return command + " --tracks " + TrackList::Covering(again, universe, !tracks_).Text() + " " +
         ShellWord(file_);
}

}  // namespace corvane
