#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "calculator/unit1.h"
#include "framework/application.h"
#include "framework/show_message.h"
#include "runtime/param_str.h"
#include "tests/support/captured_messages.h"
#include "tests/support/once_the_loop_runs.h"
#include "tests/support/printers.h"
#include "tests/support/raw_files.h"
#include "tests/support/window_show_spy.h"

// What reached the window at start-up and after: "create", "resize WxH" (the outer size),
// "created", "show" (of any window), "close".
inline std::vector<std::string> trace;

// TForm1 as the program runs it, with its create, resize and close handling traced. The
// handlers themselves are TForm1's; the trace wraps them once the description has bound them.
class TTracedForm1 : public TForm1 {
 public:
  using TForm1::TForm1;

  // Thrown by the resize handling nested in the create handling, when set.
  static inline bool failNestedResize = false;

  static const TPublished<TTracedForm1>& Published() {
    static const TPublished<TTracedForm1> published = Inherit(TForm1::Published());
    return published;
  }

  void Loaded() override {
    TForm1::Loaded();
    OnCreate = [this, inner = OnCreate](TObject* sender) {
      trace.push_back("create");
      creating_ = true;
      inner(sender);
      creating_ = false;
      trace.push_back("created");
    };
    OnResize = [this, inner = OnResize](TObject* sender) {
      trace.push_back("resize " + std::to_string(Width()) + "x" + std::to_string(Height()));
      inner(sender);
      if (creating_ && failNestedResize) throw Exception(QStringLiteral("nested"));
    };
    OnClose = [inner = OnClose](TObject* sender, TCloseAction& action) {
      trace.push_back("close");
      inner(sender, action);
    };
  }

 private:
  template <class Base>
  static TPublished<TTracedForm1> Inherit(const TPublished<Base>& base) {
    using Derived = TPublished<TTracedForm1>;
    Derived published;
    for (const auto& m : base.Methods) {
      published.Methods.push_back(
          {m.Name,
           std::visit([](auto p) -> decltype(Derived::Method::Address) { return p; }, m.Address)});
    }
    for (const auto& f : base.Fields) {
      published.Fields.push_back({f.Name, [assign = f.Assign](TTracedForm1& form, TComponent& c) {
                                    return assign(form, c);
                                  }});
    }
    return published;
  }

  bool creating_ = false;
};

// The program run in a test: its executable's path, and with it the settings file, lies in a
// directory of the test's own; message boxes are captured.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    program_ = QFile::encodeName(dir_.filePath(QStringLiteral("calc")));
    char* argv[] = {program_.data(), nullptr};
    SetCommandLine(1, argv);
    trace.clear();
    qApp->installEventFilter(&spy_);
  }

  void TearDown() override {
    qApp->removeEventFilter(&spy_);
    TTracedForm1::failNestedResize = false;
    SetCommandLine(0, nullptr);
  }

  QString Dir() const { return dir_.path(); }
  QString IniPath() const { return dir_.filePath(QStringLiteral("calc.ini")); }

  void WriteIni(const QByteArray& bytes) {
    QFile f(IniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QByteArray ReadIni() const {
    QFile f(IniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
  }

  // Runs the program with T registered for Form1. Once its event loop runs, whileOpen acts on
  // the shown window; then the window gets a close request, as from its close button.
  template <class T = TTracedForm1>
  void RunProgram(const std::function<void(TForm1&)>& whileOpen = {}) {
    const OnceTheLoopRuns closing([&] {
      ASSERT_NE(Form1, nullptr);
      if (whileOpen) whileOpen(*Form1);
      Form1->Widget()->close();
    });
    Application->Initialize();
    Application->CreateForm<T>(Form1);
    Application->Run();
  }

  CapturedMessages captured;
  std::vector<QString>& messages = captured.texts;

 private:
  ScratchDir dir_;
  QByteArray program_;
  // Every window that is shown.
  WindowShowSpy spy_{[] { trace.push_back("show"); }};
};
