#include "framework/application.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <vector>

#include "framework/show_message.h"
#include "framework/standard_error.h"
#include "framework/toolkit_start.h"
#include "framework/window_destroyed_watch.h"
#include "runtime/exceptions.h"
#include "runtime/file_name_codec.h"
#include "runtime/param_str.h"

namespace {

// The executable's file name as the file system holds it: its bytes need not be text in the
// locale's encoding, so they are taken as they are.
QByteArray ModuleName() {
  std::vector<char> path(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      const QByteArray full(path.data(), n);
      return full.mid(full.lastIndexOf('/') + 1);
    }
    path.resize(path.size() * 2);
  }
}

// The run-time's report of an exception that ended the program: its class, the module, an
// address in it and the message, with a full stop unless it is empty or has one already.
void ReportUnhandled(const std::exception_ptr& e, const void* address) {
  QString className = QStringLiteral("Exception");
  QString message;
  // The message's bytes as a C program would write them: a file's name as its own bytes, the
  // system's reason in the locale's encoding.
  QByteArray bytes;
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    className = x.ClassName();
    message = x.Message();
    bytes = x.MessageBytes();
  } catch (const std::exception& x) {
    className = ExceptionClassName(x);
    message = QString::fromUtf8(x.what());
    bytes = EncodeFileName(message);
  } catch (...) {
  }
  if (!message.isEmpty() && !message.endsWith(u'.')) bytes += '.';

  Dl_info info{};
  std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &info) != 0 && info.dli_fbase) {
    offset -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  const QByteArray report =
      "Exception " + className.toLocal8Bit() + " in module " + ModuleName() + " at " +
      QByteArray::number(static_cast<qulonglong>(offset), 16).rightJustified(16, '0') + ".\n" +
      bytes + "\n";
  WriteStandardError(report);
}

TApplication& Instance() {
  static TApplication* application = new TApplication;
  return *application;
}

}  // namespace

TApplication* Application = &Instance();

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  ReleaseForms();
}

void TApplication::Initialize() {}

void TApplication::Run() {
  exit_code_ = 0;
  if (!QCoreApplication::instance()) {
    // The program takes no options, so Qt is given none either: only the program's name.
    qt_program_ = EncodeFileName(ParamStr(0));
    qt_argv_[0] = qt_program_.data();
    qt_ = StartToolkit(qt_argc_, qt_argv_);
  }
  // The main window's close handling decides when the program ends.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // A box belongs to the main window while it is there and not on its way out.
  const TMessageOwner previousOwner = SetMessageOwner([this]() -> QWidget* {
    if (!main_form_ || main_form_->Closing() || !main_form_->Widget()->isVisible()) return nullptr;
    return main_form_->Widget();
  });

  try {
    CreateForms();
  } catch (...) {
    // Where the exception was raised is not known here; where the start-up was given up is.
    ReportUnhandled(std::current_exception(), __builtin_return_address(0));
    exit_code_ = 1;
  }
  if (exit_code_ == 0 && main_form_) {
    main_form_->Closed = [this](bool handled) {
      // There is no quit command to wait for after a failed close handling: the program ends,
      // with the error status.
      if (!handled) exit_code_ = 1;
      Terminate();
    };
    // The window gone under the program ends it as a quit does.
    TWindowDestroyedWatch watch(*main_form_->Widget(), [this] { Terminate(); });
    main_form_->Show();
    QApplication::exec();
  }
  SetMessageOwner(previousOwner);
  ReleaseForms();
  qt_.reset();
}

void TApplication::CreateForms() {
  std::vector<TRegistration> pending = std::move(registered_);
  registered_.clear();
  for (TRegistration& r : pending) {
    TForm* form = r.Create();
    created_.push_back(r);
    if (!main_form_) main_form_ = form;
    form->DoCreate();
    form->DoResize();
  }
}

void TApplication::ReleaseForms() {
  DestroyComponents();
  for (TRegistration& r : created_) r.Forget();
  created_.clear();
  main_form_ = nullptr;
}

void TApplication::Terminate() {
  // Not quit(): on a GUI application that first asks every window to close, and a window that
  // is gone or closing must not see its close handling run again.
  QCoreApplication::exit(0);
}
