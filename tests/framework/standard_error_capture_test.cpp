/*
 * Tests TStandardErrorCapture: while a capture lives, writes to descriptor 2 are held instead of
 * passed on. After Restore, byte ranges from Read can be written out unchanged with
 * WriteStandardError. The fixture makes descriptor 2 a pipe per test and puts the original back
 * afterwards.
 */
#include "framework/standard_error_capture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>

#include "framework/standard_error.h"
#include "tests/support/printers.h"

namespace {

// Descriptor 2 is a pipe for each test, its own again afterwards.
class StandardErrorCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy sits at descriptor 3 or above, closed on exec, so TearDown can restore descriptor
    // 2.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(saved_, 0);
    int fds[2];
    // The read end is non-blocking so Piped stops once the pipe is empty instead of waiting.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    reader_ = fds[0];
    ASSERT_EQ(dup2(fds[1], STDERR_FILENO), STDERR_FILENO);
    close(fds[1]);
    // A blocking descriptor 2, as a program is given.
    fcntl(STDERR_FILENO, F_SETFL, fcntl(STDERR_FILENO, F_GETFL) & ~O_NONBLOCK);
  }
  void TearDown() override {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    if (reader_ >= 0) close(reader_);
  }

  // Reads until read returns 0 or fails, which happens as soon as the non-blocking pipe is empty.
  QByteArray Piped() const {
    QByteArray got;
    char buffer[256];
    ssize_t n;
    while ((n = read(reader_, buffer, sizeof buffer)) > 0) got.append(buffer, n);
    return got;
  }

  int saved_ = -1;
  int reader_ = -1;
};

TEST_F(StandardErrorCaptureTest, HoldsWhatIsWrittenDirectlyAndPassesItOnUnchanged) {
  // 27 bytes, including a NUL, 0xFF and a CR, show that the bytes pass through unaltered.
  const QByteArray bytes("Authorization required\n\0\xff\r\n", 27);
  TStandardErrorCapture capture;
  ASSERT_EQ(write(STDERR_FILENO, bytes.constData(), bytes.size()), bytes.size());
  capture.Restore();
  EXPECT_EQ(Piped(), QByteArray());
  ASSERT_EQ(capture.Size(), bytes.size());
  // Two pieces split at offset 14 together reproduce the bytes exactly.
  WriteStandardError(capture.Read(0, 14));
  WriteStandardError(capture.Read(14, capture.Size()));
  EXPECT_EQ(Piped(), bytes);
}

// The capture must not open a closed descriptor 2: its size stays 0, and descriptor 2 is still
// closed after the capture ends.
TEST_F(StandardErrorCaptureTest, AClosedStandardErrorStaysClosed) {
  close(STDERR_FILENO);
  {
    TStandardErrorCapture capture;
    EXPECT_EQ(fcntl(STDERR_FILENO, F_GETFD), -1);
    EXPECT_EQ(capture.Size(), 0);
  }
  EXPECT_EQ(fcntl(STDERR_FILENO, F_GETFD), -1);
}

}  // namespace
