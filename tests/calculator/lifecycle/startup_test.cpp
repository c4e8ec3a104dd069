// The window's start: the create handling and the resize handling around it, in order, and what
// the user sees first.
#include <QWindow>

#include "tests/calculator/lifecycle/lifecycle_fixture.h"

namespace {

using Trace = std::vector<std::string>;

// Everything up to the first showing.
Trace UntilShown() {
  // Returns the trace up to and including its first "show", or the whole trace when nothing was
  // shown; for {"create", "created", "resize 320x240", "show", "close"} it gives the first four
  // entries.
  const auto shown = std::find(trace.begin(), trace.end(), "show");
  return Trace(trace.begin(), shown == trace.end() ? shown : shown + 1);
}

// The name labels the instance through PrintTo and the suite's name generator; a null ini means no
// settings file is written, and expected is the trace up to the first showing.
struct StartCase {
  const char* name;
  QByteArray ini;
  Trace expected;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class StartOrderTest : public LifecycleTest, public ::testing::WithParamInterface<StartCase> {};

// Besides the start order, this checks that create runs exactly once, that the run ends with the
// close handling, and that the exit code is 0.
TEST_P(StartOrderTest, CreateRunsOnceWithAResizeForEachRestoredDimensionAndOneAfter) {
  if (!GetParam().ini.isNull()) WriteIni(GetParam().ini);
  RunProgram();
  EXPECT_EQ(UntilShown(), GetParam().expected);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "create"), 1);
  EXPECT_EQ(trace.back(), "close");
  EXPECT_EQ(Application->ExitCode(), 0);
}

// A restored width or height that differs from 320x240 adds a resize inside create, width before
// height, so "Both" gets two; SameSize and NoFile get none there, and each case has one resize
// after "created".
INSTANTIATE_TEST_SUITE_P(
    Settings, StartOrderTest,
    ::testing::Values(
        StartCase{"NoFile", QByteArray(), {"create", "created", "resize 320x240", "show"}},
        StartCase{"SameSize",
                  "[Form]\nX=5\nY=6\nW=320\nH=240\n",
                  {"create", "created", "resize 320x240", "show"}},
        StartCase{"WidthOnly",
                  "[Form]\nW=400\n",
                  {"create", "resize 400x240", "created", "resize 400x240", "show"}},
        StartCase{"HeightOnly",
                  "[Form]\nH=300\n",
                  {"create", "resize 320x300", "created", "resize 320x300", "show"}},
        StartCase{
            "Both",
            "[Form]\nW=400\nH=300\n",
            {"create", "resize 400x240", "resize 400x300", "created", "resize 400x300", "show"}}),
    [](const auto& info) { return std::string(info.param.name); });

// This runs once the window is shown, so the frame margins are known.
TEST_F(LifecycleTest, TheWindowOpensEmptyWithItsStateResetAndItsKeypadScaled) {
  RunProgram([](TForm1& form) {
    EXPECT_EQ(form.Label1->Text(), QString());
    EXPECT_EQ(form.Edit1->Text(), QString());
    EXPECT_EQ(form.Vari(), 0.0);
    EXPECT_EQ(form.Prev(), 0.0);
    EXPECT_FALSE(form.Flg1() || form.Flg2() || form.Flg3());
    EXPECT_EQ(form.Func(), TForm1::kNoOperator);
    // The keypad fills the grid for the size the window has once shown, frame and all.
    const QMargins frame = form.Widget()->windowHandle()->frameMargins();
    EXPECT_EQ(form.Width(), 320);
    // Width stays 320 while 240 is the outer height, so the client height is 240 less the top and
    // bottom margins.
    EXPECT_EQ(form.ClientHeight(), 240 - frame.top() - frame.bottom());
    EXPECT_EQ(form.GridLayout1->ItemWidth(), form.GridLayout1->Width() / 4);
    EXPECT_EQ(form.GridLayout1->ItemHeight(), form.GridLayout1->Height() / 4);
    EXPECT_EQ(form.Button16->BoundsRect().bottomRight(),
              QPointF(form.GridLayout1->Width(), form.GridLayout1->Height()));
  });
}

// The settings use CRLF line ends, and the text written back uses LF.
TEST_F(LifecycleTest, AnErrorInTheRestoringEndsItSilentlyAndTheStartGoesOn) {
  WriteIni("[Form]\r\nX=7\r\nY=8\r\nW=400\r\nH=300\r\n");
  // This makes the resize handling that runs while the settings are restored fail, so the restore
  // stops after the width.
  TTracedForm1::failNestedResize = true;
  QByteArray written;
  RunProgram([&](TForm1& form) {
    written = ReadIni();
    EXPECT_EQ(form.Left(), 7);
    EXPECT_EQ(form.Top(), 8);
    EXPECT_EQ(form.Width(), 400) << "applied before its resize handling failed";
    EXPECT_EQ(form.Height(), 240) << "never applied";
  });
  // Only the width's resize shows before "created"; the height's is missing because it was never
  // applied.
  EXPECT_EQ(UntilShown(), (Trace{"create", "resize 400x240", "created", "resize 400x240", "show"}));
  EXPECT_TRUE(messages.empty());
  // The restored values are written back unchanged, after kBom and with a trailing blank line,
  // even though the restore failed.
  EXPECT_EQ(written, kBom + "[Form]\nX=7\nY=8\nW=400\nH=300\n\n") << "written back all the same";
  EXPECT_EQ(Application->ExitCode(), 0);
}

}  // namespace
