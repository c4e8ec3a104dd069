/*
 * Builds the calculator window's description once and hands out the same object on every call. The
 * form carries its own size and names its event handlers; each child names its parent, so Panel1
 * at the top holds Edit1 and Label1, and GridLayout1 below it holds the sixteen keys that Key
 * makes. The geometry adds up against the 320 by 240 client area: the panel is 57 high, Label1
 * takes 25 of that and Edit1 the other 32, and the grid fills the remaining 183 with four rows of
 * 40 across four columns of 80.
 */
#include "resources/tform1.h"

namespace {

// Marks a value as an identifier, such as a handler name or alTop, where a plain QString would be
// shown text.
TIdent Id(std::string_view name) {
  return {name};
}

// Shared by Label1 and every key.
const TIdentSet kStyledSettings{{"ssFamily", "ssFontColor"}};

// One key of the keypad, at its cell of the 80 by 40 design grid.
TObjectDescription Key(const char* name, const QString& caption, double x, double y,
                       std::string_view onClick, bool isDefault = false) {
  // Every key is a TButton in GridLayout1 sized to one grid cell, so x and y are the column times
  // 80 and the row times 40: Button15 at 160, 120 sits in the third column of the fourth row.
  TObjectDescription key{QString::fromLatin1(name),
                         "TButton",
                         QStringLiteral("GridLayout1"),
                         {
                             {"StyledSettings", kStyledSettings},
                             {"Position.X", x},
                             {"Position.Y", y},
                             {"Size.Width", 80.0},
                             {"Size.Height", 40.0},
                             {"Text", caption},
                         }};
  // Default goes before OnClick, so a default key's list ends with those two in that order; only
  // Button15 passes true.
  if (isDefault) key.Properties.push_back({"Default", true});
  key.Properties.push_back({"OnClick", Id(onClick)});
  return key;
}

}  // namespace

// The static is built on the first call, once even if first calls race, and lives until the
// program ends.
const TFormDescription& tform1() {
  // All ten digit keys share the Button1Click handler; each operator, the point and the equals key
  // have their own.
  static const TFormDescription description{
      QStringLiteral("Form1"),
      "TForm1",
      {
          {"Left", 0},
          {"Top", 0},
          {"Caption", QStringLiteral("\u96FB\u5353")},  // 電卓
          {"ClientHeight", 240},
          {"ClientWidth", 320},
          {"FormFactor.Width", 1366},
          {"FormFactor.Height", 768},
          {"FormFactor.Devices", TIdentSet{{"dkDesktop"}}},
          {"OnCreate", Id("FormCreate")},
          {"OnClose", Id("FormClose")},
          {"OnKeyDown", Id("FormKeyDown")},
          {"OnResize", Id("FormResize")},
      },
      {
          {QStringLiteral("Panel1"),
           "TPanel",
           QStringLiteral("Form1"),
           {
               {"Align", Id("alTop")},
               {"Size.Width", 320.0},
               {"Size.Height", 57.0},
           }},
          {QStringLiteral("Edit1"),
           "TEdit",
           QStringLiteral("Panel1"),
           {
               {"Align", Id("alClient")},
               {"Position.Y", 25.0},
               {"Size.Width", 320.0},
               {"Size.Height", 32.0},
               {"Font.Size", 24.0},
               {"Text", QStringLiteral("Edit1")},
           }},
          {QStringLiteral("Label1"),
           "TLabel",
           QStringLiteral("Panel1"),
           {
               {"Align", Id("alTop")},
               {"AutoSize", true},
               {"StyledSettings", kStyledSettings},
               {"Size.Width", 320.0},
               {"Size.Height", 25.0},
               {"Font.Size", 16.0},
               {"WordWrap", false},
               {"Text", QStringLiteral("Label1")},
           }},
          {QStringLiteral("GridLayout1"),
           "TGridLayout",
           QStringLiteral("Form1"),
           {
               {"Align", Id("alClient")},
               {"ItemHeight", 40.0},
               {"ItemWidth", 80.0},
               {"Orientation", Id("orHorizontal")},
               {"Position.Y", 57.0},
               {"Size.Width", 320.0},
               {"Size.Height", 183.0},
           }},
          // The keypad, four keys a row. Captions by code point: U+00F7 DIVISION SIGN,
          // U+00D7 MULTIPLICATION SIGN, U+FF0D FULLWIDTH HYPHEN-MINUS, U+FF1D FULLWIDTH EQUALS
          // SIGN, U+FF0B FULLWIDTH PLUS SIGN.
          Key("Button1", QStringLiteral("7"), 0, 0, "Button1Click"),
          Key("Button2", QStringLiteral("8"), 80, 0, "Button1Click"),
          Key("Button3", QStringLiteral("9"), 160, 0, "Button1Click"),
          Key("Button4", QStringLiteral("\u00F7"), 240, 0, "Button4Click"),
          Key("Button5", QStringLiteral("4"), 0, 40, "Button1Click"),
          Key("Button6", QStringLiteral("5"), 80, 40, "Button1Click"),
          Key("Button7", QStringLiteral("6"), 160, 40, "Button1Click"),
          Key("Button8", QStringLiteral("\u00D7"), 240, 40, "Button8Click"),
          Key("Button9", QStringLiteral("1"), 0, 80, "Button1Click"),
          Key("Button10", QStringLiteral("2"), 80, 80, "Button1Click"),
          Key("Button11", QStringLiteral("3"), 160, 80, "Button1Click"),
          Key("Button12", QStringLiteral("\uFF0D"), 240, 80, "Button12Click"),
          Key("Button13", QStringLiteral("0"), 0, 120, "Button1Click"),
          Key("Button14", QStringLiteral("."), 80, 120, "Button14Click"),
          Key("Button15", QStringLiteral("\uFF1D"), 160, 120, "Button15Click", true),
          Key("Button16", QStringLiteral("\uFF0B"), 240, 120, "Button16Click"),
      }};
  return description;
}
