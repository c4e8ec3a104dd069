// The window's geometry in the settings file beside the executable, over whole runs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QScreen>
#include <QWindow>
#include <climits>
#include <optional>

#include "tests/calculator/lifecycle/lifecycle_fixture.h"
#include "tests/support/raw_files.h"
#include "tests/support/unprivileged_user.h"

namespace {

QRect Geometry(const TForm& form) {
  // The form's outer geometry as its own accessors report it.
  return {form.Left(), form.Top(), form.Width(), form.Height()};
}

TEST_F(LifecycleTest, FirstRunCreatesTheFileWithOnlyItsMarkAndCloseWritesTheGeometry) {
  QByteArray atStart;
  QRect geometry;
  RunProgram([&](TForm1& form) {
    atStart = ReadIni();
    geometry = Geometry(form);
  });
  // While the window is open on a first run, the file holds only kBom; the section is written at
  // close.
  EXPECT_EQ(atStart, kBom);
  EXPECT_EQ(geometry, QRect(0, 0, 320, 240));
  // The default geometry is written with LF line ends and a closing blank line.
  EXPECT_EQ(ReadIni(), kBom + "[Form]\nX=0\nY=0\nW=320\nH=240\n\n");
  EXPECT_EQ(Application->ExitCode(), 0);
}

TEST_F(LifecycleTest, TheNextRunOpensWhereTheLastOneClosed) {
  RunProgram([](TForm1& form) {
    form.SetLeft(100);
    form.SetTop(80);
    form.SetWidth(400);
    form.SetHeight(300);
  });
  EXPECT_EQ(ReadIni(), kBom + "[Form]\nX=100\nY=80\nW=400\nH=300\n\n");

  QRect geometry;
  RunProgram([&](TForm1& form) { geometry = Geometry(form); });
  EXPECT_EQ(geometry, QRect(100, 80, 400, 300));
}

TEST_F(LifecycleTest, AForeignFileIsNormalisedAtStartAndUpdatedInPlaceAtClose) {
  // The lower-case section and key, CRLF ends and spaces round '=' are normalised at start with
  // kBom and LF, keeping lower case. At close the [form] section keeps its name, but its keys are
  // written as X, Y, W and H.
  WriteIni("[form]\r\nx = 12\r\n");
  QByteArray atStart;
  QRect geometry;
  RunProgram([&](TForm1& form) {
    atStart = ReadIni();
    geometry = Geometry(form);
  });
  EXPECT_EQ(atStart, kBom + "[form]\nx=12\n\n");
  EXPECT_EQ(geometry, QRect(12, 0, 320, 240));
  EXPECT_EQ(ReadIni(), kBom + "[form]\nX=12\nY=0\nW=320\nH=240\n\n");
}

// The offscreen platform's one screen as it comes, all of it available.
const QSize kScreen(800, 800);

struct StoredSize {
  const char* name;
  QByteArray ini;
  QSize size;
  bool outer;  // the size is the outer frame's, else the client area's
};

void PrintTo(const StoredSize& c, std::ostream* os) {
  *os << c.name;
}

class StoredSizeTest : public LifecycleTest, public ::testing::WithParamInterface<StoredSize> {};

TEST_P(StoredSizeTest, TheWindowShowsAndSavesTheNearestSizeThatFitsTheScreenWhereItWasStored) {
  // The expected sizes hold only for a single available area of 800 by 800, so the test stops if
  // the screen differs.
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableVirtualGeometry().size(), kScreen);
  WriteIni("[Form]\nX=10\nY=20\n" + GetParam().ini);
  QSize size;
  QRect shown, geometry;
  RunProgram([&](TForm1& form) {
    // The outer flag chooses whether the row states the outer size or the client size.
    size = GetParam().outer ? QSize(form.Width(), form.Height())
                            : QSize(form.ClientWidth(), form.ClientHeight());
    shown = form.Widget()->windowHandle()->frameGeometry();
    geometry = Geometry(form);
  });
  EXPECT_EQ(size, GetParam().size);
  EXPECT_EQ(geometry, shown) << "what is read back is what is shown";
  EXPECT_EQ(shown.topLeft(), QPoint(10, 20));
  EXPECT_EQ(ReadIni(), kBom + QStringLiteral("[Form]\nX=10\nY=20\nW=%1\nH=%2\n\n")
                                  .arg(shown.width())
                                  .arg(shown.height())
                                  .toUtf8());
  EXPECT_EQ(Application->ExitCode(), 0);
  EXPECT_TRUE(messages.empty());
}

// Stored sizes are cut to the screen's 800 a side, while zero and negative values give a client
// area of 1 by 1.
INSTANTIATE_TEST_SUITE_P(
    Geometry, StoredSizeTest,
    ::testing::Values(StoredSize{"Normal", "W=400\nH=300\n", {400, 300}, true},
                      StoredSize{"TheAvailableArea", "W=800\nH=800\n", kScreen, true},
                      StoredSize{"Wider", "W=801\nH=300\n", {800, 300}, true},
                      StoredSize{"Taller", "W=400\nH=70000\n", {400, 800}, true},
                      StoredSize{"LargerBothWays", "W=70000\nH=70000\n", kScreen, true},
                      StoredSize{"PastTheToolkitsLimit", "W=2000000000\nH=2147483647\n", kScreen,
                                 true},
                      StoredSize{"Negative", "W=-5\nH=-1\n", {1, 1}, false},
                      StoredSize{"Zero", "W=0\nH=0\n", {1, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Start-ups that cannot write the settings file back.
struct Unwritable {
  const char* name;
  std::function<void(LifecycleTest&)> prepare;
};

void PrintTo(const Unwritable& c, std::ostream* os) {
  *os << c.name;
}

class StartFailureTest : public LifecycleTest, public ::testing::WithParamInterface<Unwritable> {
 public:
  // A directory at the settings path means the file cannot be created.
  void MakeIniADirectory() { ASSERT_TRUE(QDir().mkdir(IniPath())); }
  // Holds what the start-up would write back, so that only the permission stops it.
  void MakeIniReadOnlyAndUnchanged() {
    WriteIni(kBom);
    // Read bits for owner and group only, with no write bit for anyone.
    ASSERT_TRUE(QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::ReadGroup));
  }
  void MakeDirReadOnly() {
    user_.emplace(Dir());
    // Without a bound unprivileged user the test is skipped, with the reason UnprivilegedUser
    // gives.
    if (!user_->Bound()) GTEST_SKIP() << user_->Why();
    ASSERT_TRUE(QFile::setPermissions(Dir(), QFile::ReadOwner | QFile::ExeOwner));
    // If the directory is still writable for this process, write access is restored and the test
    // skipped.
    if (access(QFile::encodeName(Dir()).constData(), W_OK) == 0) {
      QFile::setPermissions(Dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      GTEST_SKIP() << "permissions do not bind this user";
    }
  }
  void TearDown() override {
    user_.reset();
    // The user is dropped and the directory made writable again before the base TearDown runs.
    QFile::setPermissions(Dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LifecycleTest::TearDown();
  }

 private:
  std::optional<UnprivilegedUser> user_;
};

TEST_P(StartFailureTest, NoWindowAReportOnStandardErrorAndStatusOne) {
  GetParam().prepare(*this);
  // GTEST_SKIP inside prepare only returns from that function, so the skip is checked here before
  // running the program.
  if (IsSkipped()) return;
  testing::internal::CaptureStderr();
  // Plain TForm1 adds no create or resize entries, so trace could only gain a "show", and it must
  // stay empty.
  RunProgram<TForm1>();
  const std::string err = testing::internal::GetCapturedStderr();
  // The report names the exception class and the settings path.
  EXPECT_NE(err.find("Exception EFCreateError in module "), std::string::npos) << err;
  EXPECT_NE(err.find(IniPath().toStdString()), std::string::npos) << err;
  EXPECT_EQ(Application->ExitCode(), 1);
  // Form1 stays null because the form's creation failed.
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(trace, std::vector<std::string>{}) << "no window was shown";
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartFailureTest,
    ::testing::Values(
        Unwritable{"PathIsADirectory",
                   [](LifecycleTest& t) { static_cast<StartFailureTest&>(t).MakeIniADirectory(); }},
        Unwritable{"ReadOnlyDirectory",
                   [](LifecycleTest& t) { static_cast<StartFailureTest&>(t).MakeDirReadOnly(); }},
        Unwritable{"ReadOnlyUnchangedFile",
                   [](LifecycleTest& t) {
                     static_cast<StartFailureTest&>(t).MakeIniReadOnlyAndUnchanged();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, AFailedSaveAtCloseIsReportedAndEndsTheProgramWithStatusOne) {
  RunProgram([&](TForm1&) {
    // Replacing the file with a directory while the window is open makes the save at close fail.
    ASSERT_TRUE(QFile::remove(IniPath()));
    ASSERT_TRUE(QDir().mkdir(IniPath()));
  });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot create file \"%1\"").arg(IniPath())))
      << messages[0];
  EXPECT_TRUE(messages[0].endsWith(u'.'));
  // The close request still reached the form, as the last trace entry shows.
  EXPECT_EQ(trace.back(), "close");
  EXPECT_EQ(Application->ExitCode(), 1);
}

// A start and a close that find the file holding what they would write leave it untouched.
TEST_F(LifecycleTest, AnUnchangedFileKeepsItsInodeAndModificationTime) {
  const QByteArray stored = kBom + "[Form]\nX=100\nY=80\nW=400\nH=300\n\n";
  WriteIni(stored);
  // Back-dated, so that a rewrite shows even where time stamps are coarse.
  const timespec past[2] = {{946684800, 0}, {946684800, 0}};
  // With flags 0, utimensat sets the access and modification times of the path itself.
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(IniPath()).constData(), past, 0), 0);
  const QByteArray ini = QFile::encodeName(IniPath());
  const FileIdentity before = Identify(ini);
  // before must differ from a default FileIdentity, so the comparisons below compare a real
  // identity.
  ASSERT_NE(before, FileIdentity{});
  FileIdentity atStart;
  RunProgram([&](TForm1&) { atStart = Identify(ini); });
  EXPECT_EQ(ReadIni(), stored);
  // The same identity while open and after close shows that neither start-up nor close rewrote the
  // file.
  EXPECT_EQ(atStart, before);
  EXPECT_EQ(Identify(ini), before);
  EXPECT_EQ(Application->ExitCode(), 0);
}

// Started as <dir>/d\xFF/calc\xFE: the file is that path's bytes with the extension changed.
TEST_F(LifecycleTest, AProgramPathThatIsNotUtf8KeepsItsBytesInTheFileName) {
  // Bytes 0xFF and 0xFE are not valid UTF-8, so this path cannot pass unchanged through a UTF-8
  // string.
  const QByteArray dir = QFile::encodeName(Dir()) + "/d\xFF";
  ASSERT_EQ(mkdir(dir.constData(), 0755), 0);
  QByteArray program = dir + "/calc\xFE";
  char* argv[] = {program.data(), nullptr};
  // This overrides the command line set in SetUp, so the program sees the non-UTF-8 path.
  SetCommandLine(1, argv);
  QByteArray atStart;
  RunProgram([&](TForm1& form) {
    atStart = ReadRaw(dir + "/calc\xFE.ini");
    form.SetLeft(7);
  });
  EXPECT_EQ(Application->ExitCode(), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(atStart, kBom);
  EXPECT_TRUE(ReadRaw(dir + "/calc\xFE.ini").startsWith(kBom + "[Form]\nX=7\n"));
  // The directory holds only the settings file, under the exact bytes, with no second file under a
  // converted name.
  EXPECT_EQ(RawEntries(dir), QList<QByteArray>{"calc\xFE.ini"});
}

}  // namespace
