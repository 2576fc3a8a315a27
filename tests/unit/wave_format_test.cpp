/*
 * Checks how a wave's format and data size are read from its chunks, and how they are named and
 * timed. The tests build RIFF bytes in memory and hand ReadWaveInfo a length and a callback that
 * serves bytes by offset, so reading past the announced length or fetching too much can be
 * noticed. The resulting WaveInfo then goes to FormatName or DurationMs. Format and data size are
 * optional independently of each other, and damaged waves must yield whatever part is still
 * usable.
 */
#include "tallowmere/list/wave_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/riff_bytes.h"
#include "wave_chunks.h"

namespace tallowmere {
namespace {

using fixture::Bytes;
using fixture::ChunkHead;
using fixture::ExtensibleFormatBody;
using fixture::FormatBody;
using fixture::FormatFields;
using fixture::RiffChunk;
using fixture::WaveOfChunks;

// The content does not matter as long as it cannot pass for a chunk name.
Bytes Filler(std::size_t n) {
  return Bytes(n, 0x11);
}

// Joins a chunk head to a body of another size, which is how the cases get heads that announce
// more than follows.
Bytes Then(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The wave's info read from its bytes, `length` of them counting as the wave
// (fewer than it holds for a wave the archive cuts).
WaveInfo InfoOf(const Bytes& wave, std::uint64_t length) {
  const std::span<const std::byte> bytes = std::as_bytes(std::span(wave));
  return ReadWaveInfo(length, [&bytes](std::uint64_t offset, std::size_t n) {
    // Returns fewer bytes than asked at the end of the buffer. The offset must not lie past that
    // end, or the subtraction would wrap. The whole buffer is served even when a smaller length
    // was announced, so keeping to the length is up to ReadWaveInfo.
    return bytes.subspan(offset, std::min<std::size_t>(n, bytes.size() - offset));
  });
}

WaveInfo InfoOf(const Bytes& wave) {
  return InfoOf(wave, wave.size());
}

// In order: tag, channels, sample rate, byte rate, block size and bits per sample. They agree with
// each other: 2 channels of 16 bits make 4 bytes a block, and 44100 times 4 is 176400.
const FormatFields kPcm{1, 2, 44100, 176400, 4, 16};

struct InfoCase {
  const char* name;
  Bytes wave;
  std::optional<std::uint16_t> tag;  // nothing: no format
  // The bytes that really lie inside the wave, not the size the chunk announces; nothing when no
  // data chunk is found.
  std::optional<std::uint64_t> data_bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the case as raw bytes.
void PrintTo(const InfoCase& c, std::ostream* os) {
  *os << c.name;
}

class WaveInfoTest : public testing::TestWithParam<InfoCase> {};

TEST_P(WaveInfoTest, FindsTheFormatAndTheDataWhereTheyAreWhole) {
  const WaveInfo info = InfoOf(GetParam().wave);
  // Stops the test on a mismatch, so the expected tag is known to be there when it is dereferenced
  // below.
  ASSERT_EQ(info.format.has_value(), GetParam().tag.has_value());
  if (info.format) {
    EXPECT_EQ(info.format->tag, *GetParam().tag);
  }
  EXPECT_EQ(info.data_bytes, GetParam().data_bytes);
}

// A format must be whole, while data may be partial: a format announcing 0x7FFFFFFF bytes is
// refused although 16 follow, but data announcing 0xFFFFFFFF with 100 following counts as 100. Odd
// chunks take a pad byte that is not part of their size: after 3 bytes of junk the next head
// starts at 12 + 8 + 4 = 24. In the wrapping case, 0xFFFFFFFF plus its pad byte would be 0 in 32
// bits, and the search would go on inside the junk instead of ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveInfoTest,
    testing::Values(
        InfoCase{
            "Canonical",
            WaveOfChunks({RiffChunk("fmt ", FormatBody(kPcm)), RiffChunk("data", Filler(400))}), 1,
            400},
        InfoCase{"OtherChunksFirst",
                 WaveOfChunks({RiffChunk("LIST", Filler(30)), RiffChunk("fmt ", FormatBody(kPcm)),
                               RiffChunk("fact", Filler(4)), RiffChunk("data", Filler(10))}),
                 1, 10},
        InfoCase{"OddChunkIsPadded",
                 WaveOfChunks({RiffChunk("junk", Filler(3)), RiffChunk("fmt ", FormatBody(kPcm)),
                               RiffChunk("data", Filler(7))}),
                 1, 7},
        InfoCase{"DataBeforeFormat",
                 WaveOfChunks({RiffChunk("data", Filler(8)), RiffChunk("fmt ", FormatBody(kPcm))}),
                 1, 8},
        InfoCase{"NoFormat", WaveOfChunks({RiffChunk("data", Filler(8))}), std::nullopt, 8},
        InfoCase{"NoChunks", WaveOfChunks({}), std::nullopt, std::nullopt},
        InfoCase{"ShortFormat",
                 WaveOfChunks({RiffChunk("fmt ", Filler(14)), RiffChunk("data", Filler(8))}),
                 std::nullopt, 8},
        InfoCase{"FormatPastTheWavesEnd",
                 WaveOfChunks({Then(ChunkHead("fmt ", 0x7FFFFFFF), FormatBody(kPcm))}),
                 std::nullopt, std::nullopt},
        InfoCase{"RepeatedFormatTheFirstCounts",
                 WaveOfChunks({RiffChunk("fmt ", FormatBody({3, 1, 8000, 32000, 4, 32})),
                               RiffChunk("fmt ", FormatBody(kPcm)), RiffChunk("data", Filler(4))}),
                 3, 4},
        InfoCase{"DataPastTheWavesEndCountsWhatItHolds",
                 WaveOfChunks({RiffChunk("fmt ", FormatBody(kPcm)),
                               Then(ChunkHead("data", 0xFFFFFFFF), Filler(100))}),
                 1, 100},
        InfoCase{"ChunkSizeThatWouldWrapSkipsToTheEnd",
                 WaveOfChunks({Then(ChunkHead("junk", 0xFFFFFFFF), Filler(8)),
                               RiffChunk("fmt ", FormatBody(kPcm))}),
                 std::nullopt, std::nullopt},
        InfoCase{"HeadCutByTheWavesEnd",
                 Then(WaveOfChunks({RiffChunk("fmt ", FormatBody(kPcm))}), Bytes{'d', 'a', 't'}), 1,
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveInfo, ReadsTheFieldsOfTheFormat) {
  const WaveInfo info = InfoOf(
      WaveOfChunks({RiffChunk("fmt ", FormatBody(kPcm)), RiffChunk("data", Filler(176400))}));
  ASSERT_TRUE(info.format);
  EXPECT_EQ(info.format->channels, 2);
  EXPECT_EQ(info.format->sample_rate, 44100u);
  EXPECT_EQ(info.format->byte_rate, 176400u);
  EXPECT_EQ(info.format->bits_per_sample, 16);
  // 176400 bytes at 176400 bytes a second last one second.
  EXPECT_EQ(DurationMs(info), 1000u);
}

TEST(WaveInfo, AWaveTheArchiveCutsEndsWhereTheArchiveDoes) {
  const Bytes wave =
      WaveOfChunks({RiffChunk("fmt ", FormatBody(kPcm)), RiffChunk("data", Filler(1000))});
  // The archive ends 600 bytes into the data: only those count.
  const WaveInfo info = InfoOf(wave, 44 + 600);
  ASSERT_TRUE(info.format);
  EXPECT_EQ(info.data_bytes, 600u);
  // A cut that leaves the format incomplete leaves no format.
  EXPECT_FALSE(InfoOf(wave, 30).format);
}

TEST(WaveInfo, ReadsOnlyTheHeadsOfItsChunks) {
  const Bytes wave = WaveOfChunks({RiffChunk("LIST", Filler(100000)),
                                   RiffChunk("fmt ", ExtensibleFormatBody(kPcm, 1)),
                                   RiffChunk("data", Filler(1000000))});
  const std::span<const std::byte> bytes = std::as_bytes(std::span(wave));
  std::uint64_t asked = 0;
  const WaveInfo info = ReadWaveInfo(wave.size(), [&](std::uint64_t offset, std::size_t n) {
    // Adds up what is requested, not what is returned, so an oversized request counts in full.
    asked += n;
    return bytes.subspan(offset, std::min<std::size_t>(n, bytes.size() - offset));
  });
  EXPECT_EQ(info.data_bytes, 1000000u);
  // Three chunk heads of 8 bytes and the 40-byte extensible format body. The bodies of LIST and
  // data are skipped by their sizes, which keeps the cost independent of how long a wave is.
  EXPECT_EQ(asked, 3 * 8 + 40u);
}

struct NameCase {
  const char* name;
  Bytes format_body;
  std::string shown;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class FormatNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FormatNameTest, NamesTheFormat) {
  // No data chunk is needed: the format alone is enough to be named.
  const WaveInfo info = InfoOf(WaveOfChunks({RiffChunk("fmt ", GetParam().format_body)}));
  ASSERT_TRUE(info.format);
  EXPECT_EQ(FormatName(*info.format), GetParam().shown);
}

FormatFields Tagged(std::uint16_t tag) {
  FormatFields fields = kPcm;
  fields.tag = tag;
  return fields;
}

// Changes the last byte of the sub-format GUID and leaves the 1 at its start. The name must come
// from the whole GUID, or this would be taken for PCM.
Bytes UnknownGuid() {
  Bytes body = ExtensibleFormatBody(kPcm, 1);
  body.back() = 0x72;
  return body;
}

// An extensible format is named by its sub-format, so 3 gives "IEEE float". With tag 0xFFFE but a
// plain 16-byte body there is no GUID to look at, and the general name is used. Tags without a
// name are shown as four hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatNameTest,
    testing::Values(NameCase{"Pcm", FormatBody(Tagged(0x0001)), "PCM"},
                    NameCase{"MsAdpcm", FormatBody(Tagged(0x0002)), "MS ADPCM"},
                    NameCase{"IeeeFloat", FormatBody(Tagged(0x0003)), "IEEE float"},
                    NameCase{"ALaw", FormatBody(Tagged(0x0006)), "A-law"},
                    NameCase{"MuLaw", FormatBody(Tagged(0x0007)), "mu-law"},
                    NameCase{"ImaAdpcm", FormatBody(Tagged(0x0011)), "IMA ADPCM"},
                    NameCase{"Mpeg", FormatBody(Tagged(0x0050)), "MPEG"},
                    NameCase{"MpegLayer3", FormatBody(Tagged(0x0055)), "MPEG"},
                    NameCase{"Xma2", FormatBody(Tagged(0x0166)), "XMA2"},
                    NameCase{"Wwise", FormatBody(Tagged(0xFFFF)), "Wwise"},
                    NameCase{"UnknownTag", FormatBody(Tagged(0x00AB)), "0x00AB"},
                    NameCase{"ExtensibleFloat", ExtensibleFormatBody(kPcm, 3), "IEEE float"},
                    NameCase{"ExtensibleUnknownGuid", UnknownGuid(), "extensible"},
                    NameCase{"ExtensibleTooShort", FormatBody(Tagged(0xFFFE)), "extensible"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DurationMs, NeedsAByteRateAndData) {
  WaveInfo info;
  EXPECT_EQ(DurationMs(info), std::nullopt);
  info.format = WaveFormat{};
  info.data_bytes = 1000;
  EXPECT_EQ(DurationMs(info), std::nullopt);  // a byte rate of 0
  info.format->byte_rate = 3;
  // 1000 bytes times 1000 ms, divided by 3.
  EXPECT_EQ(DurationMs(info), 333333u);  // rounded down
  info.data_bytes = 0xFFFFFFFF;
  info.format->byte_rate = 1;
  // The result does not fit in 32 bits, so the multiplication by 1000 has to be done in 64.
  EXPECT_EQ(DurationMs(info), 4294967295000u);
  info.data_bytes.reset();
  EXPECT_EQ(DurationMs(info), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
