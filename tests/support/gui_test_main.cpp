// Entry point for suites that need widgets: one QApplication, headless unless told otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <optional>

#include "tests/support/raw_files.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without one, Qt makes a runtime directory in the temporary folder and leaves it there.
  std::optional<ScratchDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime.emplace();
    if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
  }
  // A home of the suite's own: fontconfig, for one, caches the fonts that the system's cache
  // lacks in the user's cache folder, and a test run leaves the user's home as it found it.
  const ScratchDir home;
  if (home.isValid()) {
    const QDir dir(home.path());
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".cache"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".local/state"))));
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
