/*
 * Event handlers of a four-operator calculator form. Digits and the point build a number in Edit1;
 * an operator stores it in vari and sets flg2, so the next digit starts a fresh number; a further
 * operator or = calls CalcDisp, which folds the display into vari with func and shows the
 * expression in Label1. flg3 marks the state after =, prev the last right operand for repeated =.
 * The window's geometry is read from an ini file beside the executable on creation and written
 * back on close.
 */
#include "calculator/unit1.h"

#include "calculator/sdbl.h"
#include "resources/tform1.h"
#include "runtime/change_file_ext.h"
#include "runtime/exceptions.h"
#include "runtime/float_to_str.h"
#include "runtime/format_settings.h"
#include "runtime/fpu.h"
#include "runtime/ini_file.h"
#include "runtime/param_str.h"
#include "runtime/strings.h"

TForm1* Form1 = nullptr;

const TFormDescription& TForm1::Description() {
  return tform1();
}

const TPublished<TForm1>& TForm1::Published() {
  using P = TPublished<TForm1>;
  // Built once, on first call, as a name table for the handlers and controls.
  static const P published{{
                               {"FormCreate", &TForm1::FormCreate},
                               {"FormClose", &TForm1::FormClose},
                               {"FormKeyDown", &TForm1::FormKeyDown},
                               {"FormResize", &TForm1::FormResize},
                               {"Button1Click", &TForm1::Button1Click},
                               {"Button14Click", &TForm1::Button14Click},
                               {"Button16Click", &TForm1::Button16Click},
                               {"Button12Click", &TForm1::Button12Click},
                               {"Button8Click", &TForm1::Button8Click},
                               {"Button4Click", &TForm1::Button4Click},
                               {"Button15Click", &TForm1::Button15Click},
                           },
                           {
                               PublishedField("Panel1", &TForm1::Panel1),
                               PublishedField("GridLayout1", &TForm1::GridLayout1),
                               PublishedField("Button1", &TForm1::Button1),
                               PublishedField("Button2", &TForm1::Button2),
                               PublishedField("Button3", &TForm1::Button3),
                               PublishedField("Button4", &TForm1::Button4),
                               PublishedField("Edit1", &TForm1::Edit1),
                               PublishedField("Button5", &TForm1::Button5),
                               PublishedField("Button6", &TForm1::Button6),
                               PublishedField("Button7", &TForm1::Button7),
                               PublishedField("Button8", &TForm1::Button8),
                               PublishedField("Button9", &TForm1::Button9),
                               PublishedField("Button10", &TForm1::Button10),
                               PublishedField("Button11", &TForm1::Button11),
                               PublishedField("Button12", &TForm1::Button12),
                               PublishedField("Button13", &TForm1::Button13),
                               PublishedField("Button14", &TForm1::Button14),
                               PublishedField("Button15", &TForm1::Button15),
                               PublishedField("Button16", &TForm1::Button16),
                               PublishedField("Label1", &TForm1::Label1),
                           }};
  return published;
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  OpenIniFile();
  Label1->SetText(QString());
  Edit1->SetText(QString());
  vari = 0;
  prev = 0;
  flg1 = false;
  flg2 = false;
  flg3 = false;
  func = kNoOperator;
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
  SaveIniFile();
}

void TForm1::FormResize(TObject* /*Sender*/) {
  // A four by four grid: with a grid 200 high each key is 50 high and gets lettering of size 25.
  GridLayout1->SetItemWidth(GridLayout1->Width() / 4.0f);
  GridLayout1->SetItemHeight(GridLayout1->Height() / 4.0f);
  for (int i = 1; i <= 16; ++i) {
    auto* key = dynamic_cast<TTextControl*>(FindComponent(QStringLiteral("Button") + IntToStr(i)));
    // A missing control, or one that is not a text control, is skipped.
    if (key) key->Font().SetSize(GridLayout1->ItemHeight() * 0.5f);
  }
}

namespace {

// Named after the program as it was started, beside it or relative to the working directory.
QString IniFileName() {
  // For example "./calc" gives "./calc.ini", the file the start-up benchmark writes beside its
  // copy.
  return ChangeFileExt(ParamStr(0), QStringLiteral(".ini"));
}

}  // namespace

void TForm1::OpenIniFile() {
  TIniFile ini(IniFileName());
  try {
    Form1->SetLeft(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("X"), 0));
    Form1->SetTop(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Y"), 0));
    // Absent keys fall back to a 320 by 240 window at 0, 0.
    Form1->SetWidth(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("W"), 320));
    Form1->SetHeight(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("H"), 240));
  } catch (...) {
    // A value that cannot be read or applied leaves the rest as they are, without a word.
  }
  ini.UpdateFile();
}

void TForm1::SaveIniFile() {
  TIniFile ini(IniFileName());
  try {
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("X"), Form1->Left());
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Y"), Form1->Top());
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("W"), Form1->Width());
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("H"), Form1->Height());
  } catch (...) {
    // As on reading: the geometry is not worth a message.
  }
  ini.UpdateFile();
}

void TForm1::FormKeyDown(TObject* Sender, Word& /*Key*/, QChar& KeyChar, TShiftState /*Shift*/) {
  // By the character's code alone: the full-width forms of the captions are other characters.
  const char16_t c = KeyChar.unicode();
  if (c >= u'0' && c <= u'9') {
    // The character typed is appended, not a key caption.
    Button_0_9_Click(QString(KeyChar));
  } else if (c == u'.') {
    Button14Click(Sender);
  } else if (c == u'+') {
    Button16Click(Sender);
  } else if (c == u'-') {
    Button12Click(Sender);
  } else if (c == u'*') {
    Button8Click(Sender);
  } else if (c == u'/') {
    Button4Click(Sender);
  } else if (c == u'=') {
    Button15Click(Sender);
  }
}

// Sender's text is appended as it stands, so whichever key sent the click supplies its own digit.
void TForm1::Button1Click(TObject* Sender) {
  // The digit a key enters is its caption.
  if (const auto* key = dynamic_cast<const TTextControl*>(Sender)) Button_0_9_Click(key->Text());
}

// Called before anything is keyed into the display, so a result shown there is cleared first.
void TForm1::BeginEntry() {
  if (flg2) {
    Edit1->SetText(QString());
    flg2 = false;
  }
  // After =, a new number starts a new calculation: the pending operator and the stored operand
  // are dropped.
  if (flg3) {
    func = kNoOperator;
    flg1 = false;
    flg3 = false;
  }
}

void TForm1::Button_0_9_Click(const QString& key) {
  BeginEntry();
  Edit1->SetText(Edit1->Text() + key);
}

void TForm1::Button14Click(TObject* /*Sender*/) {
  BeginEntry();
  const QString s = Edit1->Text();
  if (Pos(QStringLiteral("."), s, 1) == 0) Edit1->SetText(s + u'.');
}

void TForm1::Button16Click(TObject* /*Sender*/) {
  OperatorKey(kAdd, QStringLiteral("+"));
}

void TForm1::Button12Click(TObject* /*Sender*/) {
  OperatorKey(kSubtract, QStringLiteral("-"));
}

void TForm1::Button8Click(TObject* /*Sender*/) {
  OperatorKey(kMultiply, QString());
}

void TForm1::Button4Click(TObject* /*Sender*/) {
  OperatorKey(kDivide, QString());
}

void TForm1::OperatorKey(int c, const QString& sign) {
  QString s = Edit1->Text();  // the working copy; the display keeps its text
  // While flg2 is set the display holds an operand already taken, so it counts as no new entry.
  if (flg2) s.clear();
  flg3 = false;
  if (!flg1) {
    // With no operand stored, an empty display or a lone sign is sign entry, not an operand.
    if (s.isEmpty() || s == u"-" || s == u"+") {
      // Sign entry: only ＋ and － have a sign to write.
      if (!sign.isEmpty()) {
        Edit1->SetText(sign);
        // Cleared so that the digits keyed next follow the sign instead of replacing it.
        flg2 = false;
      }
      return;
    }
    vari = SDbl(s);
    flg1 = true;
    func = c;
    flg2 = true;
    return;
  }
  // Nothing new keyed since the last operator or =, so the stored value carries on, e.g. after "2
  // + 3 =", "×" makes 5 the left operand.
  if (s.isEmpty()) {
    func = c;  // operator replacement
    return;
  }
  CalcDisp();
  func = c;
  flg2 = true;
}

void TForm1::Button15Click(TObject* /*Sender*/) {
  QString s = Edit1->Text();  // the working copy
  // Same rule as for operators: a display still marked by flg2 counts as empty.
  if (flg2) s.clear();
  if (flg1) {
    if (s.isEmpty()) {
      // The repeated operand is keyed with "." whatever the locale shows.
      TFormatSettings dot = FormatSettings;
      dot.DecimalSeparator = u'.';
      // Repeating =: after "2 + 3 =" shows 5, a second = puts 3 back in the display and CalcDisp
      // gives 8.
      Edit1->SetText(FloatToStr(prev, dot));
    }
    CalcDisp();
  }
  flg2 = true;
  flg3 = true;
}

void TForm1::CalcDisp() {
  // Also stops = when no operator has been chosen, leaving vari and prev as they are.
  if (func < kAdd) return;  // no operator pending
  const double b = SDbl(Edit1->Text());
  const auto expression = [&](const QString& op) {
    // The label is written before the result, so an exception from the step leaves it showing the
    // expression without its result.
    Label1->SetText(FloatToStr(vari) + op + FloatToStr(b) + QStringLiteral(" = "));
  };
  // Each result is rounded twice, to Extended and then to Double. A failed sum, difference or
  // product stores nothing and leaves the step with its error.
  switch (func) {
    case kAdd:
      expression(QStringLiteral(" + "));
      vari = fpu::ToDouble(fpu::Add(vari, b));
      break;
    case kSubtract:
      expression(QStringLiteral(" - "));
      vari = fpu::ToDouble(fpu::Subtract(vari, b));
      break;
    case kMultiply:
      expression(QStringLiteral(" \u00D7 "));
      vari = fpu::ToDouble(fpu::Multiply(vari, b));
      break;
    case kDivide:
      expression(QStringLiteral(" \u00F7 "));
      // A division that fails, by zero, zero by zero or beyond the range, yields 0.
      try {
        vari = fpu::ToDouble(fpu::Divide(vari, b));
      } catch (const EMathError&) {
        // Both the display and the label then show 0 as the result.
        vari = 0.0;
      }
      break;
    default:
      break;
  }
  Edit1->SetText(FloatToStr(vari));
  Label1->SetText(Label1->Text() + FloatToStr(vari));
  // Kept only for a following = with nothing newly keyed.
  prev = b;
}
