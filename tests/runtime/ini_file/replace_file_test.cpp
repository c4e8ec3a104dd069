#include "runtime/replace_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "runtime/exceptions.h"
#include "runtime/ini_file.h"
#include "tests/runtime/ini_file/ini_test_dir.h"
#include "tests/support/printers.h"

namespace {

const QByteArray kOld = "[Form]\nX=1\n\n";
const QByteArray kNew = "[Form]\nX=2\nY=3\n\n";

// How the child process that ran a write-back ended: "signal N", "exit N".
std::string Ending(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

// Runs body in a child process, as a signal acting there must not end the test.
template <class Body>
std::string InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return Ending(status);
}

struct HeldSignal {
  const char* name;
  int signal;
  bool other_thread;  // another thread runs that does not block it, as the toolkit's do
};

void PrintTo(const HeldSignal& c, std::ostream* os) {
  *os << c.name;
}

class SignalInWindowTest : public IniTestDir, public ::testing::WithParamInterface<HeldSignal> {};

// The signal comes while the new content is complete in its temporary file and not yet renamed:
// it acts once the file is replaced, and nothing is left beside it.
TEST_P(SignalInWindowTest, ActsAfterTheReplaceAndLeavesNoTemporaryFile) {
  const QString path = Path("settings.ini");
  WriteBytes(path, kOld);
  const int number = GetParam().signal;
  const bool other_thread = GetParam().other_thread;
  const std::string ending = InChild([&] {
    std::signal(number, SIG_DFL);
    if (other_thread) {
      // Running its own code, so past the start where a new thread blocks every signal.
      std::atomic<bool> running{false};
      std::thread([&running] {
        running = true;
        for (;;) pause();
      }).detach();
      while (!running) std::this_thread::yield();
    }
    SetReplaceFileWindowHook([&](const QByteArray& temp) {
      if (!QFile::exists(QFile::decodeName(temp))) _exit(3);
      kill(getpid(), number);
    });
    try {
      ReplaceFile(path, kNew);
    } catch (...) {
      _exit(4);
    }
    if (other_thread) {
      // The kernel may have handed the signal to the other thread, which raises it again from
      // there: it may act a moment after the replace returned.
      for (int waited_ms = 0; waited_ms < 5000; waited_ms += 10) usleep(10000);
    }
    _exit(5);
  });
  EXPECT_EQ(ending, "signal " + std::to_string(number));
  EXPECT_EQ(Snapshot().keys(), QStringList{"settings.ini"});
  EXPECT_EQ(ReadBytes(path), kNew);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInWindowTest,
                         ::testing::Values(HeldSignal{"Term", SIGTERM, false},
                                           HeldSignal{"Int", SIGINT, false},
                                           HeldSignal{"Hup", SIGHUP, false},
                                           HeldSignal{"Quit", SIGQUIT, false},
                                           HeldSignal{"TermWithAnotherThread", SIGTERM, true},
                                           HeldSignal{"HupWithAnotherThread", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ReplaceFileTest : public IniTestDir {};

// The file size limit signal left at its default: the write that goes over the limit fails and
// is reported, and the process goes on. Through a temporary file the previous file stays; in
// place, in a directory that takes no temporary file, the file is still there, and one that the
// write made is gone again.
TEST_F(ReplaceFileTest, WriteOverTheFileSizeLimitIsAWriteError) {
  MakeDir(Path("ro"));
  struct Place {
    const char* what;
    QString path;
    bool in_place;
    bool exists;
  };
  for (const Place& place : {Place{"through a temporary file", Path("settings.ini"), false, true},
                             Place{"in place", Path("ro/settings.ini"), true, true},
                             Place{"made in place", DeepPath("settings.ini", 4093), true, false}}) {
    SCOPED_TRACE(place.what);
    const QString& path = place.path;
    SetMode(Path("ro"), 0755);
    if (place.exists) WriteBytes(path, kOld);
    SetMode(Path("ro"), 0555);
    const auto before = Snapshot();
    const std::string ending = InChild([&] {
      std::signal(SIGXFSZ, SIG_DFL);
      rlimit limit = {};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 4;
      setrlimit(RLIMIT_FSIZE, &limit);
      try {
        ReplaceFile(path, kNew);
      } catch (const EWriteError& e) {
        _exit(e.Message().contains(QString::fromLocal8Bit(std::strerror(EFBIG))) ? 0 : 6);
      } catch (...) {
        _exit(7);
      }
      _exit(8);
    });
    EXPECT_EQ(ending, "exit 0");
    EXPECT_EQ(Snapshot().keys(), before.keys());
    if (!place.in_place) {
      EXPECT_EQ(ReadBytes(path), kOld);
    }
    if (!place.exists) {
      EXPECT_FALSE(QFile::exists(path)) << "the file the write made is left";
    }
  }
}

// A pid that no process has: a child's, once it has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Leftovers of processes killed outright go with the next write-back, changed or not; those of
// a running process, and files that only look alike, stay.
TEST_F(ReplaceFileTest, TemporaryFilesOfEndedProcessesAreRemoved) {
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    const QString path = Path("settings.ini");
    WriteBytes(path, kOld);
    const QString dead = QStringLiteral(".settings.ini.%1.0").arg(DeadPid());
    const QString dead_again = QStringLiteral(".settings.ini.%1.17").arg(DeadPid());
    const QString live = QStringLiteral(".settings.ini.%1.0").arg(getppid());
    const QStringList others = {".settings.ini.x.0", ".settings.ini.1.", ".other.ini.1.0",
                                "settings.ini.1.0"};
    for (const QString& name : QStringList{dead, dead_again, live} + others) {
      WriteBytes(Path(name), "partial");
    }

    ReplaceFile(path, changed ? kNew : kOld);

    QStringList expected = QStringList{"settings.ini", live} + others;
    expected.sort();
    EXPECT_EQ(Snapshot().keys(), expected);
    EXPECT_EQ(ReadBytes(path), changed ? kNew : kOld);
    for (const QString& name : QStringList{live} + others) QFile::remove(Path(name));
  }
}

}  // namespace
