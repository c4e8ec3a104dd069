#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/component.h"
#include "framework/create_form.h"
#include "framework/form.h"

// The application object: it owns the windows, makes the registered ones when it runs, runs the
// event loop until the main window has closed, and decides the process's exit status. It is never
// destroyed: the toolkit may end the process from inside the loop (a lost display), and the
// application must still be whole then.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // The application's initialization hook; none is registered, so there is nothing to do.
  void Initialize();

  // Registers a window of class T, to be made by Run and stored in variable.
  template <class T, class V>
  void CreateForm(V*& variable) {
    static_assert(std::is_base_of_v<V, T>, "the variable cannot hold the window");
    V** target = &variable;
    registered_.push_back({[this, target]() -> TForm* {
                             if constexpr (std::is_same_v<T, V>) {
                               return ConstructForm<T>(this, target);
                             } else {
                               T* made = nullptr;
                               *target = ConstructForm<T>(this, &made);
                               return made;
                             }
                           },
                           [target] { *target = nullptr; }});
  }

  // Makes the registered windows, shows the first of them, the main window, and runs the event
  // loop until it closes, or until another client destroys it (then as a quit: without the close
  // handling). A window whose creation fails ends the start-up: the failure is reported on the
  // standard error stream and ExitCode() becomes 1.
  void Run();

  TForm* MainForm() const { return main_form_; }
  // Ends the event loop; Run then frees the windows and returns.
  void Terminate();

  // The process's exit status for the last Run: 0, or 1 after a failed start-up or a failed
  // close handling of the main window.
  int ExitCode() const { return exit_code_; }

 private:
  struct TRegistration {
    std::function<TForm*()> Create;
    std::function<void()> Forget;
  };

  void CreateForms();
  void ReleaseForms();

  std::vector<TRegistration> registered_;
  std::vector<TRegistration> created_;
  TForm* main_form_ = nullptr;
  int exit_code_ = 0;
  // The toolkit's application, when Run had to start it, with the program's name as its only
  // argument.
  std::unique_ptr<QApplication> qt_;
  int qt_argc_ = 1;
  QByteArray qt_program_;
  char* qt_argv_[2] = {nullptr, nullptr};
};

extern TApplication* Application;
