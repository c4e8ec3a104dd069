/*
 * Runs the application with a single traced window and checks what happens from start to close.
 * TTraceForm appends its create, resize and close handling to the shared trace, and static hooks
 * let each test add its own behaviour. ApplicationTest clears the trace in SetUp and the hooks in
 * TearDown. RunApplication adds a show spy, creates the form, and closes the window once the loop
 * runs. The tests compare traces, exit codes, captured or actually shown message boxes, reports on
 * standard error when the start fails, and how sizes are held to the 800x800 offscreen screen.
 */
#include "framework/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/dispatch.h"
#include "framework/show_message.h"
#include "runtime/exceptions.h"
#include "runtime/file_errors.h"
#include "runtime/file_name_codec.h"
#include "tests/support/captured_messages.h"
#include "tests/support/once_the_loop_runs.h"
#include "tests/support/printers.h"
#include "tests/support/test_locale.h"
#include "tests/support/window_show_spy.h"

namespace {

// The form's handlers, the show spy and the tests all write to this trace; SetUp clears it before
// each test.
std::vector<std::string> trace;

// A window whose handlers record what reaches them and then do what the test asks.
class TTraceForm : public TForm {
 public:
  explicit TTraceForm(TComponent* owner) : TForm(owner) {}

  // The hook runs between "create" and "created", so any resize it causes shows up between the
  // two.
  void FormCreate(TObject*) {
    trace.push_back("create");
    if (onCreate) onCreate(*this);
    trace.push_back("created");
  }
  // The outer size, and the client area inside the frame.
  void FormResize(TObject*) {
    // This builds the same text as Resize below, so the tests can compare trace entries with it.
    trace.push_back("resize " + std::to_string(Width()) + "x" + std::to_string(Height()) + " in " +
                    std::to_string(ClientWidth()) + "x" + std::to_string(ClientHeight()));
    if (onResize) onResize(*this);
  }
  void FormClose(TObject*, TCloseAction& action) {
    trace.push_back("close");
    if (onClose) onClose(*this, action);
  }

  // These hooks are static and shared by every instance; TearDown resets them to empty so that one
  // test's hooks never reach the next test.
  static inline std::function<void(TTraceForm&)> onCreate;
  static inline std::function<void(TTraceForm&)> onResize;
  static inline std::function<void(TTraceForm&, TCloseAction&)> onClose;

  // The window starts with a 200x100 client area, and its events name handlers by identifier; each
  // name must match a key in Published, which maps it to a member function.
  static const TFormDescription& Description() {
    static const TFormDescription description{QStringLiteral("TraceForm"),
                                              "TTraceForm",
                                              {
                                                  {"ClientHeight", 100},
                                                  {"ClientWidth", 200},
                                                  {"OnCreate", TIdent{"FormCreate"}},
                                                  {"OnClose", TIdent{"FormClose"}},
                                                  {"OnResize", TIdent{"FormResize"}},
                                              },
                                              {}};
    return description;
  }
  static const TPublished<TTraceForm>& Published() {
    static const TPublished<TTraceForm> published{{
                                                      {"FormCreate", &TTraceForm::FormCreate},
                                                      {"FormClose", &TTraceForm::FormClose},
                                                      {"FormResize", &TTraceForm::FormResize},
                                                  },
                                                  {}};
    return published;
  }
};

// CreateForm sets this before the create handling runs, and it is null again once Run returns.
TTraceForm* TraceForm = nullptr;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { trace.clear(); }

  void TearDown() override {
    TTraceForm::onCreate = nullptr;
    TTraceForm::onResize = nullptr;
    TTraceForm::onClose = nullptr;
  }

  // Runs the application with one TTraceForm; once the event loop runs, whileOpen acts on the
  // shown window and then, unless it has closed, asks it to close, as its close button would.
  void RunApplication(const std::function<void(TTraceForm&)>& whileOpen = {}) {
    // The filter can only be installed in the create hook, because the widget exists from then on.
    WindowShowSpy spy([] { trace.push_back("show"); });
    // The test's own create hook is copied so that the wrapper can call it after installing the
    // spy.
    auto created = TTraceForm::onCreate;
    // The spy is gone after this run; a later run in the same test must not reach it.
    const QScopedValueRollback restoreCreate(TTraceForm::onCreate);
    TTraceForm::onCreate = [&](TTraceForm& form) {
      form.Widget()->installEventFilter(&spy);
      if (created) created(form);
    };
    // An ASSERT failure here only leaves the lambda. The window is closed only if it is still
    // visible; a window kept by its close handler therefore gets a second close.
    const OnceTheLoopRuns closing([&] {
      ASSERT_NE(TraceForm, nullptr);
      if (whileOpen) whileOpen(*TraceForm);
      if (TraceForm->Widget()->isVisible()) TraceForm->Widget()->close();
    });
    // The order matters: Initialize, then CreateForm, then Run, which returns only when the loop
    // ends.
    Application->Initialize();
    Application->CreateForm<TTraceForm>(TraceForm);
    Application->Run();
  }

  CapturedMessages captured;
  // These are the texts of the reports that would have gone to message boxes.
  std::vector<QString>& messages = captured.texts;
};

using Trace = std::vector<std::string>;

// Outer width and height, then the client area, in the format FormResize writes.
std::string Resize(int width, int height, int clientWidth, int clientHeight) {
  return "resize " + std::to_string(width) + "x" + std::to_string(height) + " in " +
         std::to_string(clientWidth) + "x" + std::to_string(clientHeight);
}

// The frame that the window system put around a shown window.
QMargins Frame(const TForm& form) {
  return form.Widget()->windowHandle()->frameMargins();
}

// Setting the same width twice raises one resize, and the move raises none. Inside create, the
// width comes first while the client height is still 100, then the height 150. One more resize
// follows "created".
TEST_F(ApplicationTest, CreatesBeforeAnyResizeResizesOnceMoreThenShowsAndRunsUntilClosed) {
  TTraceForm::onCreate = [](TTraceForm& form) {
    EXPECT_EQ(TraceForm, &form) << "the variable refers to the window before its create event";
    EXPECT_EQ(form.Owner(), Application);
    EXPECT_FALSE(form.Widget()->isVisible());
    form.SetWidth(300);
    form.SetWidth(300);  // no change, no event
    form.SetLeft(40);    // a move is no resize
    form.SetHeight(150);
  };
  QMargins frame;
  RunApplication([&](TTraceForm& form) {
    EXPECT_TRUE(form.Widget()->isVisible());
    frame = Frame(form);
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(40, 0, 300, 150))
        << "the outer frame keeps what was set before the window system framed it";
  });
  Trace expected{"create",  Resize(300, 100, 300, 100), Resize(300, 150, 300, 150),
                 "created", Resize(300, 150, 300, 150), "show"};
  // If the window system framed the window, one more resize follows the show. The outer size stays
  // 300x150 and the client area shrinks by the margins; margins of 4, 20, 4, 4 would give 292x126.
  if (!frame.isNull()) {
    expected.push_back(
        Resize(300, 150, 300 - frame.left() - frame.right(), 150 - frame.top() - frame.bottom()));
  }
  expected.push_back("close");
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(Application->ExitCode(), 0);
  EXPECT_EQ(TraceForm, nullptr) << "the windows go with the end of the run";
  EXPECT_TRUE(messages.empty());
}

TEST_F(ApplicationTest, TheResizeAfterCreateComesEvenWhenNothingChanged) {
  // Clearing the trace here makes it start with "created", so the first three entries are the
  // handling after create.
  TTraceForm::onCreate = [](TTraceForm&) { trace.clear(); };
  TTraceForm::onResize = [](TTraceForm& form) {
    if (!form.Widget()->isVisible()) trace.push_back("before showing");
  };
  RunApplication();
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(Trace(trace.begin(), trace.begin() + 3),
            (Trace{"created", Resize(200, 100, 200, 100), "before showing"}));
}

// Only events after the trace is cleared count. A resize from the window system sets the client
// area, so the outer size adds the frame; the report gains a full stop. A setter passes the same
// error to its caller without a box, yet its height is still applied.
TEST_F(ApplicationTest, SizesFromTheWindowSystemAreDispatchedAndSettersPassErrorsOn) {
  RunApplication([&](TTraceForm& form) {
    const QMargins m = Frame(form);
    const int w = m.left() + m.right(), h = m.top() + m.bottom();
    trace.clear();
    TTraceForm::onResize = [](TTraceForm&) { throw Exception(QStringLiteral("no room")); };
    form.Widget()->resize(250, 120);  // as a user's drag does
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("no room.")});
    EXPECT_THROW(form.SetHeight(130), Exception);
    EXPECT_EQ(form.Height(), 130);
    // A resize to the current size and a move both raise no resize handling.
    form.Widget()->resize(form.Widget()->size());  // the size it has: no event
    form.Widget()->move(5, 5);
    TTraceForm::onResize = nullptr;
    EXPECT_EQ(trace,
              (Trace{Resize(250 + w, 120 + h, 250, 120), Resize(250 + w, 130, 250, 130 - h)}));
  });
  // Exactly one report: the setter's exception was caught here and never shown.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(trace.back(), "close") << "the loop went on after the report";
  EXPECT_EQ(Application->ExitCode(), 0);
}

// Where a report's box showed, and what it belonged to.
struct TBoxSeen {
  QRect frame;
  const QWidget* owner = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
};

// Shows the real boxes instead of capturing their texts; records the first box that shows and
// closes it with OK.
class ShownBoxes {
 public:
  // The previous sink is kept and restored in the destructor. Every 5 ms the timer looks for a
  // visible message box that is the active modal widget, records where it sits, its parent and its
  // modality, and accepts it.
  ShownBoxes() : sink_(SetMessageSink({})) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      seen.push_back({box->frameGeometry(), box->parentWidget(), box->windowModality()});
      box->accept();
    });
    poll_.start(5);
  }
  ~ShownBoxes() { SetMessageSink(std::move(sink_)); }
  ShownBoxes(const ShownBoxes&) = delete;
  ShownBoxes& operator=(const ShownBoxes&) = delete;

  std::vector<TBoxSeen> seen;

 private:
  TMessageSink sink_;
  QTimer poll_;
};

// A report from dispatched code while the window is open must be centred inside the window, be
// parented to its widget, and be window-modal.
TEST_F(ApplicationTest, AReportsBoxSitsOverTheWindowAndIsModalToIt) {
  ShownBoxes boxes;
  QRect window;
  const QWidget* widget = nullptr;
  RunApplication([&](TTraceForm& form) {
    form.SetLeft(30);
    form.SetTop(40);
    form.SetWidth(300);
    form.SetHeight(200);
    window = QRect(form.Left(), form.Top(), form.Width(), form.Height());
    widget = form.Widget();
    Dispatch([] { throw Exception(QStringLiteral("no room")); });
  });
  ASSERT_EQ(boxes.seen.size(), 1u);
  const TBoxSeen& box = boxes.seen[0];
  EXPECT_TRUE(window.contains(box.frame.center()))
      << "box centred at " << box.frame.center().x() << "," << box.frame.center().y();
  EXPECT_EQ(box.owner, widget);
  EXPECT_EQ(box.modality, Qt::WindowModal);
}

// The close handling fails when no window remains to own the box. The box then has no parent and
// is centred on the available screen area to within 2 pixels, outside the 200x100 window at the
// origin.
TEST_F(ApplicationTest, AFailedCloseHandlingsBoxIsCentredOnTheScreen) {
  ShownBoxes boxes;
  TTraceForm::onClose = [](TTraceForm&, TCloseAction&) {
    throw EFCreateError(QStringLiteral("Cannot create file x.ini"));
  };
  QRect window;
  RunApplication([&](TTraceForm& form) {
    form.SetLeft(0);
    form.SetTop(0);
    form.SetWidth(200);
    form.SetHeight(100);
    window = QRect(form.Left(), form.Top(), form.Width(), form.Height());
  });
  ASSERT_EQ(boxes.seen.size(), 1u);
  const TBoxSeen& box = boxes.seen[0];
  const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((box.frame.center() - screen).manhattanLength(), 2);
  EXPECT_FALSE(window.contains(box.frame.center()));
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(Application->ExitCode(), 1);
}

// The failure is reported with a full stop added, and the exit code becomes 1.
TEST_F(ApplicationTest, AFailedCloseHandlingIsReportedAndEndsTheProgramWithStatusOne) {
  TTraceForm::onClose = [](TTraceForm&, TCloseAction&) {
    throw EFCreateError(QStringLiteral("Cannot create file x.ini"));
  };
  RunApplication();
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Cannot create file x.ini.")});
  EXPECT_EQ(Application->ExitCode(), 1);
  EXPECT_EQ(trace.back(), "close");
}

TEST_F(ApplicationTest, TheActionTheCloseHandlerLeavesDecidesWhetherTheProgramEnds) {
  struct Case {
    TCloseAction action;
    bool kept, minimized;
  };
  // caNone keeps the window shown and caMinimize keeps it minimized; caHide and caFree end the
  // program.
  const Case cases[] = {
      {caNone, true, false},
      {caMinimize, true, true},
      {caHide, false, false},
      {caFree, false, false},
  };
  for (const Case& c : cases) {
    int closes = 0;
    // The action starts as caHide each time. Only the first close sets the case's action, so a
    // kept window's second close, from RunApplication, ends the run.
    TTraceForm::onClose = [&](TTraceForm&, TCloseAction& action) {
      EXPECT_EQ(action, caHide);
      if (++closes == 1) action = c.action;
    };
    bool shown = false, minimized = false;
    // A kept window is closed once more by RunApplication, and then goes.
    RunApplication([&](TTraceForm& form) {
      form.Widget()->close();
      shown = form.Widget()->isVisible();
      minimized = form.Widget()->isMinimized();
    });
    EXPECT_EQ(shown, c.kept) << c.action;
    EXPECT_EQ(minimized, c.minimized) << c.action;
    EXPECT_EQ(closes, c.kept ? 2 : 1) << c.action;
    EXPECT_EQ(Application->ExitCode(), 0) << c.action;
    EXPECT_EQ(TraceForm, nullptr) << c.action;
  }
  EXPECT_TRUE(messages.empty());
}

// raise throws the error under test. className and reported are the expected report's class and
// message line. inCreate selects the create hook or the resize after create, which still runs
// before the window shows.
struct StartFailure {
  const char* name;
  std::function<void()> raise;
  std::string className;
  std::string reported;  // the message as the report shows it
  bool inCreate;
};

void PrintTo(const StartFailure& c, std::ostream* os) {
  *os << c.name;
}

class StartFailureTest : public ApplicationTest,
                         public ::testing::WithParamInterface<StartFailure> {};

// The report's first line starts with the exception's class and the program's file name. The
// message follows on a line of its own after a line ending in a full stop, and a full stop is
// added unless the message already ends with one or is empty. Nothing is shown, closed or boxed.
TEST_P(StartFailureTest, EndsTheStartUpWithAReportOnStandardErrorAndStatusOne) {
  const StartFailure& f = GetParam();
  if (f.inCreate) {
    TTraceForm::onCreate = [&](TTraceForm&) { f.raise(); };
  } else {
    TTraceForm::onResize = [&](TTraceForm&) { f.raise(); };
  }
  testing::internal::CaptureStderr();
  RunApplication();
  const std::string err = testing::internal::GetCapturedStderr();

  const std::string module =
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  EXPECT_EQ(err.rfind("Exception " + f.className + " in module " + module + " at ", 0), 0u) << err;
  EXPECT_NE(err.find(".\n" + f.reported + "\n"), std::string::npos) << err;
  EXPECT_EQ(Application->ExitCode(), 1);
  EXPECT_EQ(TraceForm, nullptr);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "show"), 0) << "no window was shown";
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "close"), 0);
  EXPECT_TRUE(messages.empty()) << "nothing in a message box";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureTest,
    ::testing::Values(
        StartFailure{"CreateError",
                     [] { throw EFCreateError(QStringLiteral("Cannot create file \"a\"")); },
                     "EFCreateError", "Cannot create file \"a\".", true},
        StartFailure{"EndsWithAFullStop", [] { throw EFOpenError(QStringLiteral("Gone.")); },
                     "EFOpenError", "Gone.", true},
        StartFailure{"EndsBelowAFullStop", [] { throw Exception(QStringLiteral("Wrong!")); },
                     "Exception", "Wrong!.", true},
        StartFailure{"Empty", [] { throw Exception(QString()); }, "Exception", "", true},
        StartFailure{"NotOurs", [] { throw std::runtime_error("bad"); }, "std::runtime_error",
                     "bad.", true},
        StartFailure{"ResizeAfterCreate", [] { throw EOverflow(); }, "EOverflow",
                     EOverflow().Message().toStdString() + ".", false}),
    [](const auto& info) { return std::string(info.param.name); });

class StartFailureInLocaleTest : public ApplicationTest,
                                 public ::testing::WithParamInterface<PermissionDenied> {};

// A file error's report carries what a C program would write in the locale: the name's own bytes
// and the system's reason in the locale's encoding.
TEST_P(StartFailureInLocaleTest, ReportsAFileErrorInTheLocalesEncoding) {
  const PermissionDenied& c = GetParam();
  // The name holds raw bytes that the report must reproduce exactly, so it goes through
  // DecodeFileName before it is raised.
  const QByteArray name = "/nowhere/d\xFF/\xD0\xD2.ini";
  TTraceForm::onCreate = [&](TTraceForm&) { RaiseCreateError(DecodeFileName(name), EACCES); };
  std::string err;
  {
    // The locale must stay in effect for the whole run, so the report is written in its encoding;
    // an empty Error means it was set.
    const TestLocale locale(QString::fromLatin1(c.locale));
    ASSERT_EQ(locale.Error(), "");
    testing::internal::CaptureStderr();
    RunApplication();
    err = testing::internal::GetCapturedStderr();
  }
  const QByteArray reported = "Cannot create file \"" + name + "\". " + c.bytes + ".";
  EXPECT_NE(err.find(".\n" + reported.toStdString() + "\n"), std::string::npos)
      << QByteArray::fromStdString(err).toPercentEncoding(" \n").toStdString();
  EXPECT_EQ(Application->ExitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, StartFailureInLocaleTest, ::testing::ValuesIn(kPermissionDenied),
    [](const auto& info) {
      // Test names may not contain the locale's dots or hyphens, so those are removed.
      return QString::fromLatin1(info.param.locale).remove(u'.').remove(u'-').toStdString();
    });

// The offscreen platform's one screen as it comes, all of it available.
const QSize kScreen(800, 800);

// On a hidden form, a set size is held to the 800x800 available area, and non-positive sizes
// become 1x1 while the client area reads 0x0. The position stays as set, and only the extreme
// values are clamped to the widget range.
TEST(FormGeometryTest, ASetSizeStaysWithinTheScreensAvailableAreaAndThePositionAsSet) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableVirtualGeometry().size(), kScreen);
  struct Case {
    const char* name;
    int width, height;
    QSize shown;
    QSize client;  // set as the client area instead
  };
  const Case cases[] = {
      {"normal", 400, 300, {400, 300}, {400, 300}},
      {"the available area", 800, 800, {800, 800}, {800, 800}},
      {"wider", 801, 300, {800, 300}, {800, 300}},
      {"taller", 400, 70000, {400, 800}, {400, 800}},
      {"larger both ways", 70000, 70000, {800, 800}, {800, 800}},
      {"past the toolkit's limit", 2000000000, INT_MAX, {800, 800}, {800, 800}},
      {"negative", -5, INT_MIN, {1, 1}, {0, 0}},
      {"zero", 0, 0, {1, 1}, {0, 0}},
      {"one", 1, 1, {1, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    TForm form(nullptr);
    form.SetLeft(70);
    form.SetTop(-20);
    form.SetWidth(c.width);
    form.SetHeight(c.height);
    // While the form is hidden it has no frame, so the widget size equals the outer size.
    EXPECT_EQ(form.Widget()->size(), c.shown) << c.name << ": no frame while hidden";
    EXPECT_EQ(QSize(form.Width(), form.Height()), c.shown) << c.name;
    EXPECT_EQ(QPoint(form.Left(), form.Top()), QPoint(70, -20)) << c.name;

    TForm client(nullptr);
    client.SetClientWidth(c.width);
    client.SetClientHeight(c.height);
    EXPECT_EQ(QSize(client.ClientWidth(), client.ClientHeight()), c.client) << c.name;
  }
  TForm form(nullptr);
  form.SetLeft(INT_MAX);
  form.SetTop(INT_MIN);
  EXPECT_EQ(form.Left(), QWIDGETSIZE_MAX);
  EXPECT_EQ(form.Top(), -QWIDGETSIZE_MAX);
}

// Setting the outer size to 70000x801 keeps the framed window at 10,20 and 800x800, and a huge
// client width also caps the outer width at 800. A resize from the window system sets the client
// area, so the outer size can go beyond the screen.
TEST_F(ApplicationTest, AFramedWindowKeepsItsOuterFrameWithinTheScreenAndTheUserMayGoBeyond) {
  RunApplication([](TTraceForm& form) {
    const QMargins m = Frame(form);
    form.SetLeft(10);
    form.SetTop(20);
    form.SetWidth(70000);
    form.SetHeight(801);
    EXPECT_EQ(form.Widget()->windowHandle()->frameGeometry(), QRect(QPoint(10, 20), kScreen));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()),
              QRect(QPoint(10, 20), kScreen));
    form.SetClientWidth(70000);
    EXPECT_EQ(form.Width(), kScreen.width());

    form.Widget()->resize(1000, 700);  // as a user's drag does
    EXPECT_EQ(QSize(form.Width(), form.Height()),
              QSize(1000 + m.left() + m.right(), 700 + m.top() + m.bottom()));
  });
  EXPECT_EQ(Application->ExitCode(), 0);
}

}  // namespace
