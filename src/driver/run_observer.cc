// SPDX-License-Identifier: MIT
#include "driver/run_observer.h"

namespace corvane {

void RunObservers::OnSettings(const Settings& settings) {
  for (RunObserver* observer : observers_) observer->OnSettings(settings);
}

void RunObservers::OnDeck(const DeckProfile& deck) {
  for (RunObserver* observer : observers_) observer->OnDeck(deck);
}

void RunObservers::OnEncoding(const TitlesEncoding& encoding) {
  for (RunObserver* observer : observers_) observer->OnEncoding(encoding);
}

void RunObservers::OnLine(int number, std::string_view line) {
  for (RunObserver* observer : observers_) observer->OnLine(number, line);
}

void RunObservers::OnTitleStart(const RunTitle& title) {
  for (RunObserver* observer : observers_) observer->OnTitleStart(title);
}

void RunObservers::OnCharacter(const RunTitle& title, size_t index) {
  for (RunObserver* observer : observers_) observer->OnCharacter(title, index);
}

void RunObservers::OnCode(const SentCode& code) {
  for (RunObserver* observer : observers_) observer->OnCode(code);
}

void RunObservers::OnTitleEnd(const RunTitle& title) {
  for (RunObserver* observer : observers_) observer->OnTitleEnd(title);
}

void RunObservers::OnRunEnd(const RunEnd& end) {
  for (RunObserver* observer : observers_) observer->OnRunEnd(end);
}

}  // namespace corvane
