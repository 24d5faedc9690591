// SPDX-License-Identifier: MIT
#include "transmit/transmitters.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks how texts become transmitter choices and how choices become the words of helps and
// messages. Tables of ParseCase run through ExpectParses, once over the real transmitter table and
// once over kArgumentRows, two made-up rows that show the rules for an argument apart from the
// real devices. The last test builds its choices with ParseTransmitter, so a parsing failure can
// show up there as well.
struct ParseCase {
  std::string_view text;
  /// The row's word, its device and the written form; an empty word: nothing is named.
  std::string_view word, device, written;
};

void ExpectParses(const ParseCase& c, std::span<const TransmitterRow> rows) {
  const std::optional<TransmitterChoice> got = ParseTransmitter(c.text, rows);
  // For a text that must be refused, the device and written form of the case are not looked at.
  if (c.word.empty()) {
    EXPECT_EQ(got, std::nullopt) << c.text;
    return;
  }
  // Must be an ASSERT, since the lines below dereference the result. It leaves only this helper,
  // so the caller's loop goes on with the next case.
  ASSERT_TRUE(got) << c.text;
  EXPECT_EQ(got->row->word, c.word) << c.text;
  EXPECT_EQ(got->device, c.device) << c.text;
  EXPECT_EQ(got->text, c.written) << c.text;
}

TEST(TransmittersTest, TheTableNamesItsWordsInAnyCaseAndALircDeviceByItsPath) {
  // The written form shows what is normalised: the word becomes lower case, while a device or path
  // keeps its letters as typed. "lirc:" is refused on both ways, having an empty argument and no
  // '/' to make it a path.
  const ParseCase cases[] = {
      {"parport", "parport", "", "parport"},
      {"ParPort", "parport", "", "parport"},
      {"LIRC", "lirc", "/dev/lirc0", "lirc"},
      {"/dev/IR/Deck", "lirc", "/dev/IR/Deck", "/dev/IR/Deck"},
      {"./lirc", "lirc", "./lirc", "./lirc"},
      // A word that takes no argument does not take one; with a '/' the whole is a path.
      {"lirc:/dev/lirc1", "lirc", "lirc:/dev/lirc1", "lirc:/dev/lirc1"},
      {"parport:1", "", "", ""},
      {"lirc:", "", "", ""},
      {"Audio", "audio", "default", "audio"},
      {"audio:hw:CARD=Device,DEV=0", "audio", "hw:CARD=Device,DEV=0", "audio:hw:CARD=Device,DEV=0"},
      {"audio:file:'/tmp/run.wav',wav", "audio", "file:'/tmp/run.wav',wav",
       "audio:file:'/tmp/run.wav',wav"},
      {"audio:", "", "", ""},
      {"MQTT:broker.local:1884/living/ir", "mqtt", "broker.local:1884/living/ir",
       "mqtt:broker.local:1884/living/ir"},
      {"mqtt", "", "", ""},
      {"parprt", "", "", ""},
      {"", "", "", ""},
      {"IRToy:/dev/ttyACM0", "irtoy", "/dev/ttyACM0", "irtoy:/dev/ttyACM0"},
      {"irtoy", "", "", ""},
      // A device on the network is an address, with a port from 1 to 65535.
      {"tasmota:127.0.0.3:8080", "tasmota", "127.0.0.3:8080", "tasmota:127.0.0.3:8080"},
      {"broadlink:[::1]:80", "broadlink", "[::1]:80", "broadlink:[::1]:80"},
      {"tasmota:127.0.0.3:99999", "", "", ""},
      {"tasmota:127.0.0.3:0", "", "", ""},
      {"tasmota:a b", "", "", ""},
      {"broadlink:rm4;reboot", "", "", ""},

  };
  // Each message carries the case's text, as the line number inside the helper is the same for all
  // of them.
  for (const ParseCase& c : cases) ExpectParses(c, kTransmitters);
}

/// Rows that take their device after the word, as a sound card or a network bridge does.
constexpr TransmitterRow kArgumentRows[] = {
    {.id = TransmitterId::kLirc,
     .word = "card",
     .argument = TransmitterArgument::kOptional,
     .default_device = "default",
     .path_help = "",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "card[:PCM]",
     .noun = "the sound card"},
    {.id = TransmitterId::kLirc,
     .word = "bridge",
     .argument = TransmitterArgument::kRequired,
     .default_device = "",
     .path_help = "",
     .opened_first = false,
     .kind = TransmitterKind::kPulses,
     .help = "bridge:HOST",
     .noun = "the bridge at"},
};

TEST(TransmittersTest, AWordTakesItsDeviceAfterAColonAsItsRowAllows) {
  // With an optional argument the bare word gets the default device, but a colon with nothing
  // after it is still refused. With a required one the bare word is refused as well.
  const ParseCase cases[] = {
      {"card", "card", "default", "card"},
      {"CARD:hw:1,0", "card", "hw:1,0", "card:hw:1,0"},
      {"card:", "", "", ""},
      {"bridge", "", "", ""},
      {"Bridge:deck.local", "bridge", "deck.local", "bridge:deck.local"},
      // The word wins over the path: no row here takes one.
      {"bridge:http://deck/ir", "bridge", "http://deck/ir", "bridge:http://deck/ir"},
      {"/dev/lirc0", "", "", ""},
  };
  // Both rows carry the same id, which does no harm here: parsing goes by the word and the rows it
  // is given, not by the id.
  for (const ParseCase& c : cases) ExpectParses(c, kArgumentRows);
}

TEST(TransmittersTest, HelpsAndMessagesNameThemFromTheirRows) {
  // The path's help belongs to the second row but comes last, after " or ".
  EXPECT_EQ(TransmitterChoices(),
            "parport, lirc (/dev/lirc0), audio[:PCM], broadlink[:HOST], tasmota:HOST, "
            "mqtt:HOST[:PORT]/TOPIC, irtoy:DEVICE or a LIRC device's path");
  // No row here takes a path, so " or " falls between the two rows themselves.
  EXPECT_EQ(TransmitterChoices(kArgumentRows), "card[:PCM] or bridge:HOST");
  EXPECT_EQ(TransmitterWords(), "parport, lirc, audio, broadlink, tasmota, mqtt, irtoy");
  // The word is known and its row is on the network, so the message is about the address and
  // quotes only what follows the colon.
  EXPECT_EQ(TransmitterMistake("tasmota:a b"),
            "\"a b\" is no network address (HOST or HOST:PORT, the port from 1 to 65535)");
  // One letter off the word: no row matches, and the answer is the general list although a colon
  // is there.
  EXPECT_EQ(TransmitterMistake("tasmote:a"), "not " + TransmitterChoices());
  // The parsed choice is dereferenced unchecked here and below, so these texts must be ones that
  // parse.
  EXPECT_EQ(TransmitterName(*ParseTransmitter("lirc")), "the infrared transmitter /dev/lirc0");
  EXPECT_EQ(TransmitterName(*ParseTransmitter("parport")), "the parallel port");
  EXPECT_EQ(TransmitterName(*ParseTransmitter("audio:hw:1")), "the sound card hw:1");
  // The choice points into the rows it was parsed from, so they must outlive it; kArgumentRows is
  // a constant at namespace scope.
  EXPECT_EQ(TransmitterName(*ParseTransmitter("bridge:deck", kArgumentRows)), "the bridge at deck");
  EXPECT_EQ(TransmitterName(*ParseTransmitter("tasmota:10.0.0.7")),
            "the Tasmota device at 10.0.0.7");
  EXPECT_EQ(TransmitterName(*ParseTransmitter("mqtt:10.0.0.7/ir")),
            "the MQTT IR gateway 10.0.0.7/ir");
  // Without its device, the Broadlink device is the one a search finds.
  EXPECT_EQ(TransmitterName(*ParseTransmitter("Broadlink")), "the Broadlink device");
  // The same row as above, now with a device: the name switches from noun_alone to the noun
  // followed by the address.
  EXPECT_EQ(TransmitterName(*ParseTransmitter("broadlink:rm4")), "the Broadlink device at rm4");
}

}  // namespace
}  // namespace corvane
