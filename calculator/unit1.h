#pragma once

#include <QString>

#include "framework/button.h"
#include "framework/description.h"
#include "framework/edit.h"
#include "framework/form.h"
#include "framework/grid_layout.h"
#include "framework/label.h"
#include "framework/panel.h"
#include "framework/published.h"

// The calculator window: an expression line, a display and a keypad. Chains of operations
// evaluate strictly from left to right.
class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner) : TForm(owner) {}

  // Controls, bound from the window description by name.
  TPanel* Panel1 = nullptr;
  TGridLayout* GridLayout1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button9 = nullptr;
  TButton* Button10 = nullptr;
  TButton* Button11 = nullptr;
  TButton* Button12 = nullptr;
  TButton* Button13 = nullptr;
  TButton* Button14 = nullptr;
  TButton* Button15 = nullptr;
  TButton* Button16 = nullptr;
  TLabel* Label1 = nullptr;

  // Event handlers, bound by name from the window description.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, QChar& KeyChar, TShiftState Shift);
  void FormResize(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button14Click(TObject* Sender);
  void Button16Click(TObject* Sender);
  void Button12Click(TObject* Sender);
  void Button8Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button15Click(TObject* Sender);

  static const TFormDescription& Description();
  static const TPublished<TForm1>& Published();

  // The operator codes that func holds.
  static constexpr int kNoOperator = 0;
  static constexpr int kAdd = 1;
  static constexpr int kSubtract = 2;
  static constexpr int kMultiply = 3;
  static constexpr int kDivide = 4;

  // A read-only view of the calculator state, for tests.
  double Vari() const { return vari; }
  double Prev() const { return prev; }
  bool Flg1() const { return flg1; }
  bool Flg2() const { return flg2; }
  bool Flg3() const { return flg3; }
  int Func() const { return func; }

 private:
  // The window's position and size in the settings file beside the executable; both act on
  // Form1.
  void OpenIniFile();
  void SaveIniFile();
  void Button_0_9_Click(const QString& key);
  // What a digit or "." does first: a finished value is cleared, and after ＝ a new
  // calculation starts.
  void BeginEntry();
  // One step: applies func to vari and the display's number, and shows it.
  void CalcDisp();
  // The operator keys: c is one of the operator codes, sign what a blank first entry becomes.
  void OperatorKey(int c, const QString& sign);

  double vari = 0;         // the accumulator: first operand, then each step's result
  double prev = 0;         // the right operand of the last step, for a repeated ＝
  bool flg1 = false;       // a first operand is held in vari, with an operator pending in func
  bool flg2 = false;       // the display shows a finished value: the next entry replaces it
  bool flg3 = false;       // the last key was ＝: a digit or "." starts a new calculation
  int func = kNoOperator;  // the pending operator
};

// The one calculator window, once the application has made it.
extern TForm1* Form1;
