#include "framework/application.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "runtime/exceptions.h"
#include "runtime/param_str.h"
#include "runtime/startup.h"

namespace {

TApplication& Instance() {
  static TApplication application;
  return application;
}

QString Demangled(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString result = QString::fromUtf8(status == 0 && name ? name : type.name());
  std::free(name);
  return result;
}

// The run-time's report of an exception that ended the program: its class, the module, an
// address in it and the message, with a full stop unless it is empty or has one already.
void ReportUnhandled(const std::exception_ptr& e, const void* address) {
  QString className = QStringLiteral("Exception");
  QString message;
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    className = x.ClassName();
    message = x.Message();
  } catch (const std::exception& x) {
    className = Demangled(typeid(x));
    message = QString::fromUtf8(x.what());
  } catch (...) {
  }
  if (!message.isEmpty() && !message.endsWith(u'.')) message += u'.';

  Dl_info info{};
  std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address);
  if (dladdr(address, &info) != 0 && info.dli_fbase) {
    offset -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString report = QStringLiteral("Exception %1 in module %2 at %3.\n%4\n")
                             .arg(className, module)
                             .arg(offset, 16, 16, QChar(u'0'))
                             .arg(message);
  std::fputs(report.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

}  // namespace

TApplication* Application = &Instance();

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  ReleaseForms();
}

void TApplication::Initialize() {}

void TApplication::Run() {
  if (!QCoreApplication::instance()) {
    // The program takes no options, so Qt is given none either: only the program's name.
    qt_program_ = QFile::encodeName(ParamStr(0));
    qt_argv_[0] = qt_program_.data();
    qt_ = std::make_unique<QApplication>(qt_argc_, qt_argv_);
  }
  // The main window's close handling decides when the program ends.
  QGuiApplication::setQuitOnLastWindowClosed(false);

  try {
    CreateForms();
  } catch (...) {
    // Where the exception was raised is not known here; where the start-up was given up is.
    ReportUnhandled(std::current_exception(), __builtin_return_address(0));
    ExitCode = 1;
    ReleaseForms();
    qt_.reset();
    return;
  }
  if (main_form_) {
    main_form_->Show();
    QApplication::exec();
  }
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
  QCoreApplication::quit();
}
