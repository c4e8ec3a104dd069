// Entry point for suites that need widgets: one QApplication, headless unless told otherwise.
#include <gtest/gtest.h>

#include <QApplication>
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
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
