// The program: the calculator window on the framework's application.
#include "calculator/unit1.h"
#include "framework/application.h"
#include "runtime/startup.h"

int main(int argc, char** argv) {
  StartRuntime(argc, argv);
  Application->Initialize();
  Application->CreateForm<TForm1>(Form1);
  Application->Run();
  return Application->ExitCode();
}
