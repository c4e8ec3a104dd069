/*
 * Checks that DecodeFileName turns raw file-name bytes into a QString and that EncodeFileName
 * turns that string back into the same bytes. Well-formed UTF-8 decodes to its text. Each byte
 * that is not part of well-formed UTF-8 decodes to one escape character, which encodes back to
 * that byte. A table of named cases checks both directions. A loop checks the round trip for every
 * two-byte name without a zero byte, and a last test fixes how lone surrogates outside the escape
 * range are encoded.
 */
#include "runtime/file_name_codec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "tests/support/printers.h"

namespace {

// The name labels the case in generated test names and in PrintTo output.
struct NameCase {
  const char* name;
  QByteArray bytes;
  QString text;
};

// Lets gtest print a failing parameter by its name instead of dumping the byte array and string.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

// The escape that stands for one byte that is not part of well-formed UTF-8.
QString Escaped(unsigned char byte) {
  // The escape is 0xDC00 plus the byte, so 0xFE gives U+DCFE. Every byte escaped in the table is
  // 0x80 or above, so the escapes used here fall in 0xDC80..0xDCFF.
  return QString(QChar(static_cast<char16_t>(0xDC00 + byte)));
}

class FileNameCodecTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameCodecTest, DecodesAndEncodesBackTheSameBytes) {
  // Each direction is checked on its own against the expected pair, so a decode that is wrong but
  // still round-trips is caught.
  EXPECT_EQ(DecodeFileName(GetParam().bytes), GetParam().text);
  EXPECT_EQ(EncodeFileName(GetParam().text), GetParam().bytes);
}

// The rejected sequences (overlong, encoded surrogate, beyond U+10FFFF, cut short) have each byte
// escaped separately. CutShortThenAscii shows that decoding resumes normally at the byte after the
// broken sequence.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameCodecTest,
    ::testing::Values(
        NameCase{"Empty", "", ""}, NameCase{"Ascii", "./bin/calc", "./bin/calc"},
        NameCase{"Utf8", "/opt/\xE9\x9B\xBB\xE5\x8D\x93", QStringLiteral("/opt/電卓")},
        NameCase{"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", QStringLiteral("😀")},
        NameCase{"ByteFEInAFileName", "calc\xFE", "calc" + Escaped(0xFE)},
        NameCase{"ByteFFInADirectoryName", "/tmp/d\xFF/calc", "/tmp/d" + Escaped(0xFF) + "/calc"},
        NameCase{"Latin1Name", "caf\xE9.ini", "caf" + Escaped(0xE9) + ".ini"},
        NameCase{"LoneContinuation", "\x80", Escaped(0x80)},
        NameCase{"Overlong", "\xC0\xAF", Escaped(0xC0) + Escaped(0xAF)},
        NameCase{"EncodedSurrogate", "\xED\xA0\x80", Escaped(0xED) + Escaped(0xA0) + Escaped(0x80)},
        NameCase{"BeyondUnicode", "\xF4\x90\x80\x80",
                 Escaped(0xF4) + Escaped(0x90) + Escaped(0x80) + Escaped(0x80)},
        NameCase{"CutShortThenAscii", "\xE2\x82x", Escaped(0xE2) + Escaped(0x82) + "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileNameCodecRoundTrip, EveryPairOfBytesComesBack) {
  // Both loops start at 1, so no pair holds a zero byte. That gives 255 × 255 = 65025 pairs,
  // covering every lead and continuation combination of length two, including truncated sequences.
  for (int first = 1; first < 256; ++first) {
    for (int second = 1; second < 256; ++second) {
      const char pair[] = {static_cast<char>(first), static_cast<char>(second)};
      const QByteArray bytes(pair, 2);
      ASSERT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << first << " " << second;
    }
  }
}

TEST(FileNameCodecRoundTrip, OtherLoneSurrogatesTakeTheirThreeByteForms) {
  // 0xD800 lies outside the escape range, so it gets its plain three-byte form. 0xDC7F would stand
  // for the ASCII byte 0x7F, which decoding never escapes, so it must also encode to three bytes
  // rather than one.
  EXPECT_EQ(EncodeFileName(QString(QChar(0xD800))), QByteArray("\xED\xA0\x80"));
  EXPECT_EQ(EncodeFileName(QString(QChar(0xDC7F))), QByteArray("\xED\xB1\xBF"));
}

}  // namespace
