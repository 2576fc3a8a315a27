/*
 * Pins down how a twelve-byte header is recognised at an offset, and how its size field is read,
 * shown in hexadecimal and turned into a file length.
 */
#include "tallowmere/scan/wave_header.h"

#include <gtest/gtest.h>

#include "support/riff_bytes.h"

namespace tallowmere {
namespace {

using test_support::AsBytes;
using test_support::RiffHeader;

TEST(IsWaveHeader, NeedsBothSignaturesExactlyAndAllTwelveBytes) {
  const std::string data = "xx" + RiffHeader(4) + "riff\4\0\0\0WAVE" + RiffHeader(4, "wave") +
                           RiffHeader(4, "AVI ") + RiffHeader(4).substr(0, 11);
  const auto bytes = AsBytes(data);
  EXPECT_FALSE(IsWaveHeader(bytes, 0));
  EXPECT_TRUE(IsWaveHeader(bytes, 2));
  EXPECT_FALSE(IsWaveHeader(bytes, 14));  // lower-case riff
  EXPECT_FALSE(IsWaveHeader(bytes, 26));  // lower-case wave
  EXPECT_FALSE(IsWaveHeader(bytes, 38));  // another form type
  EXPECT_FALSE(IsWaveHeader(bytes, 50));  // cut by the end
  // With no bytes left, or an offset already past the end, the answer must be a plain no.
  EXPECT_FALSE(IsWaveHeader(bytes, data.size()));
  EXPECT_FALSE(IsWaveHeader(bytes, data.size() + 5));
}

TEST(SizeField, ReadsLittleEndianAndShowsMostSignificantByteFirst) {
  // The explicit length keeps the zero bytes in the string; 0A 01 00 00 reads as 10 + 256 = 266.
  const std::string data = std::string("RIFF\x0A\x01\0\0WAVE", 12);
  EXPECT_EQ(SizeField(AsBytes(data), 0), 266u);
  EXPECT_EQ(SizeHex(266), "0000010A");
  // The field leaves out the signature and itself, eight bytes: 266 + 8 = 274.
  EXPECT_EQ(RiffFileLength(266), 274u);

  const std::string huge = RiffHeader(0xFFFFFFFF);
  EXPECT_EQ(SizeField(AsBytes(huge), 0), 0xFFFFFFFFu);
  EXPECT_EQ(SizeHex(0xFFFFFFFF), "FFFFFFFF");
  EXPECT_EQ(RiffFileLength(0xFFFFFFFF), 0x100000007u);  // no 32-bit wrap
  EXPECT_EQ(SizeHex(0), "00000000");
  EXPECT_EQ(SizeHex(0xABCDEF01), "ABCDEF01");
}

}  // namespace
}  // namespace tallowmere
