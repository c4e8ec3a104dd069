/*
 * Checks TIniFile's load, read, write and write-back cycle against the exact bytes left on disk. A
 * write-back produces a normalised file. A byte-order mark leads it: UTF-8 files gain kBom, and
 * UTF-16 files keep their own mark and byte order. Lines are trimmed, written as key=value with LF
 * endings, and each section is followed by a blank line. Lines before the first section and
 * comment lines are dropped. A file that is not valid UTF-8 is read as empty and never rewritten.
 * Other tests cover symbolic links, permission bits, names taken from argv[0], and content that is
 * already normalised, which must not be rewritten at all.
 */
#include "runtime/ini_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

#include "runtime/change_file_ext.h"
#include "runtime/param_str.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/support/printers.h"
#include "tests/support/raw_files.h"

namespace {

// Writes each UTF-16 code unit as two bytes in the chosen order without adding a mark, so one
// helper builds both input and expected bytes.
QByteArray Utf16(const QString& text, bool big_endian) {
  QByteArray bytes;
  for (const QChar c : text) {
    const char hi = static_cast<char>(c.unicode() >> 8);
    const char lo = static_cast<char>(c.unicode() & 0xFF);
    bytes.append(big_endian ? hi : lo);
    bytes.append(big_endian ? lo : hi);
  }
  return bytes;
}

struct Geometry {
  int x, y, w, h;
};

// The defaults 0, 0, 320 and 240 are what a first run with no file gets.
Geometry ReadGeometry(const TIniFile& ini) {
  return {ini.ReadInteger("Form", "X", 0), ini.ReadInteger("Form", "Y", 0),
          ini.ReadInteger("Form", "W", 320), ini.ReadInteger("Form", "H", 240)};
}

void WriteGeometry(TIniFile& ini, const Geometry& g) {
  ini.WriteInteger("Form", "X", g.x);
  ini.WriteInteger("Form", "Y", g.y);
  ini.WriteInteger("Form", "W", g.w);
  ini.WriteInteger("Form", "H", g.h);
}

class IniFileTest : public IniTestDir {
 protected:
  QString path_;
  void SetUp() override {
    IniTestDir::SetUp();
    path_ = Path("settings.ini");
  }

  // One start-up (load, write back) and returns what the file then holds.
  QByteArray LoadAndWriteBack() {
    TIniFile ini(path_);
    ini.UpdateFile();
    return ReadBytes(path_);
  }
};

TEST_F(IniFileTest, FirstRunCreatesFileHoldingOnlyTheByteOrderMark) {
  TIniFile ini(path_);
  const Geometry g = ReadGeometry(ini);
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.w, 320);
  EXPECT_EQ(g.h, 240);
  ini.UpdateFile();
  // With nothing written, the file holds only the mark, with no empty section.
  EXPECT_EQ(ReadBytes(path_), kBom);
}

TEST_F(IniFileTest, SaveIntoFreshFileWritesTheThirtyFourBytes) {
  TIniFile ini(path_);
  WriteGeometry(ini, {100, 80, 320, 240});
  ini.UpdateFile();
  const QByteArray expected = kBom + "[Form]\nX=100\nY=80\nW=320\nH=240\n\n";
  // The text after the mark is 31 bytes (7 + 6 + 5 + 6 + 6 + 1), so kBom must be 3 bytes for the
  // total of 34.
  EXPECT_EQ(expected.size(), 34);
  EXPECT_EQ(ReadBytes(path_), expected);
  // Only the ini file remains, so no temporary or backup file is left behind.
  EXPECT_EQ(Snapshot().keys(), QStringList{"settings.ini"});
}

TEST_F(IniFileTest, LowerCaseSectionWithCrLfIsNormalisedThenUpdatedInPlace) {
  // The first write-back keeps the spelling "[form]" and "x" but drops the spaces and CR. The
  // second write replaces "x" with the spelling passed to WriteInteger, and the new keys are
  // appended in write order.
  WriteBytes(path_, "[form]\r\nx = 12\r\n");
  {
    TIniFile ini(path_);
    const Geometry g = ReadGeometry(ini);
    EXPECT_EQ(g.x, 12);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.w, 320);
    EXPECT_EQ(g.h, 240);
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadBytes(path_), kBom + "[form]\nx=12\n\n");

  TIniFile ini(path_);
  WriteGeometry(ini, {7, 8, 300, 200});
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), kBom + "[form]\nX=7\nY=8\nW=300\nH=200\n\n");
}

// What a file holds before and after one load, the reads and writes between them, and the
// write-back.
struct Read {
  const char* section;
  const char* key;
  int default_value;
  int expected;
};

struct Write {
  const char* section;
  const char* key;
  int value;
};

struct WriteBack {
  const char* name;
  QByteArray before;
  std::vector<Read> reads;
  std::vector<Write> writes;
  QByteArray after;
};

void PrintTo(const WriteBack& c, std::ostream* os) {
  *os << c.name;
}

class IniFileWriteBackTest : public IniFileTest, public ::testing::WithParamInterface<WriteBack> {};

TEST_P(IniFileWriteBackTest, ReadsThenWritesBackTheNormalisedFile) {
  const WriteBack& c = GetParam();
  WriteBytes(path_, c.before);
  TIniFile ini(path_);
  for (const Read& r : c.reads) {
    EXPECT_EQ(ini.ReadInteger(r.section, r.key, r.default_value), r.expected)
        << "[" << r.section << "] " << r.key;
  }
  // Writes come after all reads, so the expected reads see the file as loaded.
  for (const Write& w : c.writes) ini.WriteInteger(w.section, w.key, w.value);
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), c.after);
  EXPECT_EQ(Snapshot().keys(), QStringList{"settings.ini"});
}

// In these cases, a section name matches without regard to case, and only its first occurrence is
// read or updated; later duplicates and duplicate keys are kept verbatim. A line with no '=' is
// kept but never matches a key. A new section goes at the end as spelled. A NUL byte ends the
// text, so W falls back to 320. In a UTF-16 file, an odd trailing byte is dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, IniFileWriteBackTest,
    ::testing::Values(WriteBack{"DropsWhatIsNotStoredAndKeepsTheRest",
                                "before=1\r\n"
                                "; comment\n"
                                "\n"
                                "[ Form ]  \n"
                                "  X =  5 \t\n"
                                "\t; indented comment\n"
                                "Note\n"
                                "[Other]\n"
                                "kEy = some value\n"
                                "   plain line   \n",
                                {},
                                {},
                                kBom + "[Form]\nX=5\nNote\n\n"
                                       "[Other]\nkEy=some value\nplain line\n\n"},
                      WriteBack{"TwoFormSectionsFirstIsReadAndUpdatedBothAreKept",
                                "[Form]\nX=1\n[FORM]\nX=2\nY=3\n",
                                {{"form", "x", 0, 1}, {"Form", "Y", -1, -1}},
                                {{"Form", "X", 10}, {"Form", "Y", 20}},
                                kBom + "[Form]\nX=10\nY=20\n\n[FORM]\nX=2\nY=3\n\n"},
                      WriteBack{"DuplicateKeysFirstIsReadAndReplaced",
                                "[Form]\nX=1\nx=2\n",
                                {{"Form", "X", 0, 1}},
                                {{"Form", "x", 9}},
                                kBom + "[Form]\nx=9\nx=2\n\n"},
                      WriteBack{"LineWithoutEqualsIsNeverAKey",
                                "[Form]\nX\nY=2\n",
                                {{"Form", "X", 42, 42}},
                                {{"Form", "X", 7}},
                                kBom + "[Form]\nX\nY=2\nX=7\n\n"},
                      WriteBack{"MissingSectionIsAppendedAtTheEndAsSpelled",
                                "[Other]\na=1\n",
                                {},
                                {{"Form", "X", -5}},
                                kBom + "[Other]\na=1\n\n[Form]\nX=-5\n\n"},
                      WriteBack{"NulEndsTheText",
                                QByteArray("[Form]\nX=1\nY=2\0\nW=3\n", 20),
                                {{"Form", "Y", 0, 2}, {"Form", "W", 320, 320}},
                                {},
                                kBom + "[Form]\nX=1\nY=2\n\n"},
                      WriteBack{"Utf8WithoutByteOrderMarkGainsOne",
                                QStringLiteral("[Fenêtre]\n名前=電卓 😀\n\n").toUtf8(),
                                {},
                                {},
                                kBom + QStringLiteral("[Fenêtre]\n名前=電卓 😀\n\n").toUtf8()},
                      WriteBack{"Utf16OddLastByteIsDropped",
                                "\xFF\xFE" + Utf16("[Form]\nX=1\n", false) + "A",
                                {},
                                {},
                                "\xFF\xFE" + Utf16("[Form]\nX=1\n\n", false)},
                      WriteBack{"EmptyFileGainsTheByteOrderMark", "", {}, {}, kBom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, LineEndsAreCrLfCrOrLf) {
  // "\n\r" counts as two line ends with an empty line between them, and the last line needs no
  // line end to be read.
  WriteBytes(path_, "[Form]\rX=1\r\n\r\nY=2\n\rW=3");
  TIniFile ini(path_);
  const Geometry g = ReadGeometry(ini);
  EXPECT_EQ(g.x, 1);
  EXPECT_EQ(g.y, 2);
  EXPECT_EQ(g.w, 3);
  EXPECT_EQ(g.h, 240);
}

TEST_F(IniFileTest, NonAsciiNamesMatchWithoutRegardToCase) {
  WriteBytes(path_, kBom + "[Ärger]\nschlüssel=3\n");
  TIniFile ini(path_);
  // Case folding covers letters outside ASCII: Ä matches ä and Ü matches ü.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("äRGER"), QStringLiteral("SCHLÜSSEL"), 0), 3);
}

class IniFileUtf16Test : public IniFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IniFileUtf16Test, StaysUtf16WithItsByteOrderMark) {
  const bool big_endian = GetParam();
  const QByteArray bom = big_endian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  // CRLF endings and spaces around '=' are normalised in UTF-16 as well, and the output keeps the
  // input's byte order.
  WriteBytes(path_, bom + Utf16(QStringLiteral("[Form]\r\nX = 7\r\n[Ü]\r\n"), big_endian));
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("Form", "X", 0), 7);
  ini.WriteInteger("Form", "Y", 8);
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path_),
            bom + Utf16(QStringLiteral("[Form]\nX=7\nY=8\n\n[Ü]\n\n"), big_endian));
}

INSTANTIATE_TEST_SUITE_P(Endianness, IniFileUtf16Test, ::testing::Bool(), [](const auto& info) {
  return info.param ? "BigEndian" : "LittleEndian";
});

struct BadUtf8 {
  const char* name;
  QByteArray bytes;
};

void PrintTo(const BadUtf8& c, std::ostream* os) {
  *os << c.name;
}

class IniFileBadUtf8Test : public IniFileTest, public ::testing::WithParamInterface<BadUtf8> {};

// Such a file reads as empty and neither write-back touches it.
TEST_P(IniFileBadUtf8Test, ReadsAsEmptyAndIsLeftUntouched) {
  const QByteArray original = GetParam().bytes;
  WriteBytes(path_, original);
  TIniFile ini(path_);
  // Each case starts with a well-formed "[Form]\nX=5\n", so getting 99 shows that the whole file
  // is rejected, not just the text after the bad byte.
  EXPECT_EQ(ini.ReadInteger("Form", "X", 99), 99);
  WriteGeometry(ini, {1, 2, 3, 4});
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), original);
  // A single entry shows that no temporary file was left either.
  EXPECT_EQ(Snapshot().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, IniFileBadUtf8Test,
    ::testing::Values(BadUtf8{"InvalidByte", "[Form]\nX=5\n\xFF\n"},
                      BadUtf8{"LoneContinuation", "[Form]\nX=5\n\x80"},
                      BadUtf8{"OverlongTwoBytes", "[Form]\nX=5\n\xC0\x80"},
                      BadUtf8{"OverlongThreeBytes", "[Form]\nX=5\n\xE0\x80\xAF"},
                      BadUtf8{"EncodedSurrogate", "[Form]\nX=5\n\xED\xA0\x80"},
                      BadUtf8{"BeyondUnicode", "[Form]\nX=5\n\xF4\x90\x80\x80"},
                      BadUtf8{"TruncatedAtEnd", "[Form]\nX=5\n\xE2\x82"},
                      BadUtf8{"AfterByteOrderMark", "\xEF\xBB\xBF[Form]\nX=5\n\xFE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, SymbolicLinkIsWrittenThroughToItsTarget) {
  const QString target = Path("real.ini");
  WriteBytes(target, "[Form]\nX=1\n");
  ASSERT_TRUE(QFile::link(target, path_));
  TIniFile ini(path_);
  ini.WriteInteger("Form", "X", 2);
  ini.UpdateFile();
  // The link stays a link and only its target changes. The two snapshot entries are the link and
  // the target.
  EXPECT_TRUE(QFileInfo(path_).isSymLink());
  EXPECT_EQ(ReadBytes(target), kBom + "[Form]\nX=2\n\n");
  EXPECT_EQ(Snapshot().size(), 2);
}

TEST_F(IniFileTest, DanglingRelativeLinkCreatesItsTarget) {
  MakeDir(Path("store"));
  // The link is relative and dangling. Its target is created under store, relative to the link's
  // directory.
  ASSERT_EQ(symlink("store/real.ini", QFile::encodeName(path_).constData()), 0);
  LoadAndWriteBack();
  EXPECT_TRUE(QFileInfo(path_).isSymLink());
  EXPECT_EQ(ReadBytes(Path("store/real.ini")), kBom);
}

TEST_F(IniFileTest, ExistingFileKeepsItsPermissionBits) {
  WriteBytes(path_, "[Form]\n");
  SetMode(path_, 0604);
  LoadAndWriteBack();
  // An existing file keeps 0604 rather than getting the mode a new file would.
  EXPECT_EQ(Mode(path_), 0604u);
}

TEST_F(IniFileTest, NewFileGetsReadAndWriteForEveryoneLessTheUmask) {
  const mode_t saved = umask(027);
  LoadAndWriteBack();
  umask(saved);
  // 0666 with the umask 027 removed gives 0640.
  EXPECT_EQ(Mode(path_), 0640u);
}

TEST_F(IniFileTest, RelativeArgvZeroIsResolvedAgainstTheWorkingDirectory) {
  MakeDir(Path("bin"));
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Path("")));
  char arg0[] = "bin/example";
  char* argv[] = {arg0, nullptr};
  SetCommandLine(1, argv);
  {
    // ChangeFileExt turns "bin/example" into "bin/example.ini". The block ends, and the object is
    // destroyed, before the working directory is restored.
    TIniFile ini(ChangeFileExt(ParamStr(0), ".ini"));
    ini.WriteInteger("Form", "X", 3);
    ini.UpdateFile();
  }
  QDir::setCurrent(saved);
  EXPECT_EQ(ReadBytes(Path("bin/example.ini")), kBom + "[Form]\nX=3\n\n");
}

TEST_F(IniFileTest, ArgvZeroThatIsNotUtf8NamesTheFileByItsExactBytes) {
  // Both the directory (0xFF) and the program name (0xFE) are invalid UTF-8. They reach the ini
  // path as escapes and must come back as the same bytes.
  const QByteArray dir = QFile::encodeName(Path("")) + "d\xFF";
  ASSERT_EQ(mkdir(dir.constData(), 0755), 0);
  QByteArray arg0 = dir + "/calc\xFE";
  char* argv[] = {arg0.data(), nullptr};
  SetCommandLine(1, argv);
  const QString ini_path = ChangeFileExt(ParamStr(0), ".ini");
  {
    TIniFile ini(ini_path);
    ini.WriteInteger("Form", "X", 3);
    ini.UpdateFile();
  }
  // Exactly one entry, holding the byte 0xFE itself, so the name was not re-encoded on the way to
  // disk.
  EXPECT_EQ(RawEntries(dir), QList<QByteArray>{"calc\xFE.ini"});
  EXPECT_EQ(ReadRaw(dir + "/calc\xFE.ini"), kBom + "[Form]\nX=3\n\n");
  // Reopening by the same QString finds the same file.
  EXPECT_EQ(TIniFile(ini_path).ReadInteger("Form", "X", 0), 3);
}

// A start-up that reads the file and a close that writes the values it holds: the file is
// left as it was, not even touched.
TEST_F(IniFileTest, UnchangedFileKeepsItsInodeAndModificationTime) {
  const QByteArray normalised = kBom + "[Form]\nX=1\nY=2\nW=320\nH=240\n\n";
  WriteBytes(path_, normalised);
  // Back-dated, so that a rewrite shows even where time stamps are coarse.
  const timespec past[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path_).constData(), past, 0), 0);
  // A default-constructed identity is ruled out first, so the later comparison cannot pass on two
  // empty identities.
  const FileIdentity before = Identify(QFile::encodeName(path_));
  ASSERT_NE(before, FileIdentity{});

  // Two write-backs: the first writes nothing, and the second writes back the same values it read.
  // Neither may replace the file or touch its modification time.
  LoadAndWriteBack();
  TIniFile ini(path_);
  WriteGeometry(ini, ReadGeometry(ini));
  ini.UpdateFile();

  EXPECT_EQ(Identify(QFile::encodeName(path_)), before);
  EXPECT_EQ(ReadBytes(path_), normalised);
}

// Same size, other bytes: compared by content, not by length.
TEST_F(IniFileTest, ChangedValueOfTheSameLengthIsWritten) {
  // The text is already normalised, so only the value differs between the old and new content.
  WriteBytes(path_, kBom + "[Form]\nX=1\n\n");
  TIniFile ini(path_);
  ini.WriteInteger("Form", "X", 2);
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(path_), kBom + "[Form]\nX=2\n\n");
}

}  // namespace
