// SPDX-License-Identifier: MIT
#include "entry/typed_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

std::string TypedText(const TypedCharacters& typed, std::string_view text) {
  std::string out;
  for (const char ch : text) out += typed.For(ch);
  return out;
}

TEST(TypedCharactersTest, TheDefaultDeckTypesWhatTheDosProgramTypes) {
  EXPECT_EQ(TypedText(TypedCharacters::KeyboardCodes(), "[a\\Z]^_{z}~\x7F\xE9"), " a Z  _ z    ");
  EXPECT_EQ(TypedText(TypedCharacters::CharacterKeys(), "A b/?!()-.' 9[_#"), "A b/?!()-.' 9???");
}

TEST(TypedCharactersTest, ASubstituteStandsInOnlyWhenTheMethodHasIt) {
  CharacterSet set;
  for (const char ch : std::string("()ab?")) set.set(static_cast<uint8_t>(ch));
  const std::vector<std::pair<uint8_t, uint8_t>> substitutes = {
      {'[', '('}, {']', ')'}, {'{', '<'}, {'a', 'b'}};
  const TypedCharacters typed(set, substitutes, '?');
  // '{' stands for '<', which the method lacks: the fallback; a typable byte is never replaced.
  EXPECT_EQ(TypedText(typed, "[a]{x"), "(a)??");
  EXPECT_TRUE(typed.Typable('a'));
  EXPECT_FALSE(typed.Typable('['));
  // A fallback the method lacks gives way to a space.
  set.reset('?');
  EXPECT_EQ(TypedText(TypedCharacters(set, {}, '?'), "x"), " ");
}

}  // namespace
}  // namespace corvane
