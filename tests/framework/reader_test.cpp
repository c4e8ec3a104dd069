/*
 * Tests reading a form description: ConstructForm creates each listed object by class name,
 * parents it by name, sets its properties, and binds published fields and handlers by name to a
 * TTestForm. TTestForm's description is a static that each test overwrites with Valid() and then
 * spoils as needed. Any unknown name or ill-typed value throws, names the object and property in
 * the message, and leaves the caller's variable null. The last test pins down which TValue kinds
 * each Read conversion accepts.
 */
#include "framework/reader.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "framework/button.h"
#include "framework/create_form.h"
#include "framework/form.h"
#include "framework/grid_layout.h"
#include "framework/label.h"
#include "framework/panel.h"
#include "tests/support/printers.h"

namespace {

// A small form with one handler of each shape; its description is swapped per test.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}

  // These are null until the reader creates an object whose name and class match the published
  // field.
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label1 = nullptr;

  // Each handler records its name and sender so a test can check which one ran and for whom.
  void FormCreate(TObject* sender) { calls.push_back({"FormCreate", sender}); }
  // Setting action lets the test see that the handler's reference argument reaches the caller.
  void FormClose(TObject* sender, TCloseAction& action) {
    calls.push_back({"FormClose", sender});
    action = caFree;
  }
  // Clearing both out-parameters shows that changes made by the handler reach the caller.
  void FormKeyDown(TObject* sender, Word& key, QChar& keyChar, TShiftState) {
    calls.push_back({"FormKeyDown", sender});
    key = 0;
    keyChar = QChar();
  }
  void Button1Click(TObject* sender) { calls.push_back({"Button1Click", sender}); }

  struct Call {
    const char* name;
    TObject* sender;
  };
  std::vector<Call> calls;

  // Shared by all tests, so each one assigns it before constructing; Description() hands it to the
  // reader.
  static TFormDescription description;
  static const TFormDescription& Description() { return description; }
  // Built once as a function static. Its method and field names are what the description's TIdent
  // values and object names are matched against.
  static const TPublished<TTestForm>& Published() {
    static const TPublished<TTestForm> published{{
                                                     {"FormCreate", &TTestForm::FormCreate},
                                                     {"FormClose", &TTestForm::FormClose},
                                                     {"FormKeyDown", &TTestForm::FormKeyDown},
                                                     {"Button1Click", &TTestForm::Button1Click},
                                                 },
                                                 {
                                                     PublishedField("Panel1", &TTestForm::Panel1),
                                                     PublishedField("Button1", &TTestForm::Button1),
                                                     PublishedField("Label1", &TTestForm::Label1),
                                                 }};
    return published;
  }
};
TFormDescription TTestForm::description;

// Form1 is a 200 by 100 form with Panel1 (top, 30 high) holding Label1, and Grid (client) holding
// Button1. Each parent appears before its children, and the handlers name TTestForm methods.
TFormDescription Valid() {
  return {
      QStringLiteral("Form1"),
      "TTestForm",
      {
          {"Caption", QStringLiteral("t")},
          {"ClientHeight", 100},
          {"ClientWidth", 200},
          {"OnCreate", TIdent{"FormCreate"}},
          {"OnClose", TIdent{"FormClose"}},
          {"OnKeyDown", TIdent{"FormKeyDown"}},
      },
      {
          {QStringLiteral("Panel1"),
           "TPanel",
           QStringLiteral("Form1"),
           {{"Align", TIdent{"alTop"}}, {"Size.Height", 30.0}}},
          {QStringLiteral("Label1"),
           "TLabel",
           QStringLiteral("Panel1"),
           {{"AutoSize", true}, {"Size.Height", 25.0}, {"Text", QStringLiteral("Label1")}}},
          {QStringLiteral("Grid"),
           "TGridLayout",
           QStringLiteral("Form1"),
           {{"Align", TIdent{"alClient"}}, {"ItemWidth", 50}, {"ItemHeight", 20.5}}},
          {QStringLiteral("Button1"),
           "TButton",
           QStringLiteral("Grid"),
           {{"Text", QStringLiteral("7")}, {"Default", true}, {"OnClick", TIdent{"Button1Click"}}}},
      }};
}

// Grid bounds follow from the 100 high client minus the 30 high panel, giving (0, 30, 200, 70).
// FindComponent("grid") finding "Grid" shows name lookup ignores case.
TEST(ReaderTest, BuildsTheTreeSetsPropertiesAndBindsFieldsAndHandlers) {
  TTestForm::description = Valid();
  TTestForm* variable = nullptr;
  std::unique_ptr<TTestForm> form(ConstructForm<TTestForm>(nullptr, &variable));
  EXPECT_EQ(variable, form.get());
  EXPECT_EQ(form->Name(), QStringLiteral("Form1"));
  EXPECT_EQ(form->Caption(), QStringLiteral("t"));
  ASSERT_NE(form->Panel1, nullptr);
  ASSERT_NE(form->Label1, nullptr);
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Label1->Parent(), form->Panel1);
  EXPECT_EQ(form->Panel1->BoundsRect(), QRectF(0, 0, 200, 30));
  auto* grid = dynamic_cast<TGridLayout*>(form->FindComponent(QStringLiteral("grid")));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->BoundsRect(), QRectF(0, 30, 200, 70));
  EXPECT_EQ(form->Button1->BoundsRect(), QRectF(0, 0, 50, 20.5));
  EXPECT_TRUE(form->Button1->Default());
  // Label1 has AutoSize and a text, yet keeps its described 25 height because auto-sizing is held
  // off while the description loads.
  EXPECT_EQ(form->Label1->Height(), 25) << "no automatic size while the description loads";
  EXPECT_FALSE(form->Button1->IsLoading());

  // Exactly four recorded calls after these four invocations shows construction itself ran none of
  // the handlers.
  form->Button1->Click();
  form->OnCreate(form.get());
  TCloseAction action = caHide;
  form->OnClose(form.get(), action);
  EXPECT_EQ(action, caFree);
  Word key = 13;
  QChar keyChar(u'1');
  form->OnKeyDown(form.get(), key, keyChar, ssShift);
  EXPECT_EQ(key, 0);
  ASSERT_EQ(form->calls.size(), 4u);
  EXPECT_STREQ(form->calls[0].name, "Button1Click");
  EXPECT_EQ(form->calls[0].sender, form->Button1);
  EXPECT_STREQ(form->calls[3].name, "FormKeyDown");
}

// Each case spoils one part of Valid(). "later parent" points Label1 at Grid, which is listed
// after it. "duplicate name" differs from Panel1 only in case. "field of another class" makes
// Label1 a TButton while the field is a TLabel pointer. FormClose's signature differs from what
// OnClick takes.
TEST(ReaderTest, AnyUnknownNameOrWrongValueIsAnErrorAndFreesTheForm) {
  struct Case {
    const char* name;
    void (*spoil)(TFormDescription&);
  };
  const Case cases[] = {
      {"unknown class", [](TFormDescription& d) { d.Objects[0].ClassName = "TMemo"; }},
      {"unknown parent", [](TFormDescription& d) { d.Objects[1].Parent = "Panel9"; }},
      {"later parent", [](TFormDescription& d) { d.Objects[1].Parent = "Grid"; }},
      {"unknown property",
       [](TFormDescription& d) {
         // Objects[0] is Panel1.
         d.Objects[0].Properties.push_back({"Colour", 1});
       }},
      {"unknown form property",
       [](TFormDescription& d) {
         // A name the form does not have among its own properties.
         d.Properties.push_back({"Position.X", 1.0});
       }},
      {"unknown handler",
       [](TFormDescription& d) { d.Objects[3].Properties.back().Value = TIdent{"Button2Click"}; }},
      {"handler of the wrong shape",
       [](TFormDescription& d) { d.Objects[3].Properties.back().Value = TIdent{"FormClose"}; }},
      {"wrong kind of value", [](TFormDescription& d) { d.Objects[3].Properties[0].Value = 7; }},
      {"unknown enumeration value",
       [](TFormDescription& d) { d.Objects[0].Properties[0].Value = TIdent{"alLeft"}; }},
      {"unknown styled setting",
       [](TFormDescription& d) {
         d.Objects[1].Properties.push_back({"StyledSettings", TIdentSet{{"ssColour"}}});
       }},
      {"duplicate name", [](TFormDescription& d) { d.Objects[2].Name = "panel1"; }},
      {"field of another class", [](TFormDescription& d) { d.Objects[1].ClassName = "TButton"; }},
  };
  for (const Case& c : cases) {
    TTestForm::description = Valid();
    c.spoil(TTestForm::description);
    TTestForm* variable = nullptr;
    // The variable stays null, so a failed read never hands out a partly built form.
    EXPECT_THROW(ConstructForm<TTestForm>(nullptr, &variable), Exception) << c.name;
    EXPECT_EQ(variable, nullptr) << c.name;
  }
}

TEST(ReaderTest, ErrorsNameTheObjectAndProperty) {
  TTestForm::description = Valid();
  TTestForm::description.Objects[3].Properties.push_back({"Colour", 1});
  try {
    // The delete covers the case where no exception comes, and FAIL marks the test failed.
    delete ConstructForm<TTestForm>(nullptr);
    FAIL();
  } catch (const EReadError& e) {
    // The message format is "Error reading <object>.<property>: <reason>".
    EXPECT_EQ(e.Message(),
              QStringLiteral("Error reading Button1.Colour: Property Colour does not exist"));
  }
}

// Properties[1] of Button1 is Default, which takes a bool, and Properties[3] of the form is
// OnCreate. A missing method and a mistyped value give different reasons.
TEST(ReaderTest, AWrongValueIsNamedByItsObjectAndProperty) {
  struct Case {
    const char* name;
    void (*spoil)(TFormDescription&);
    const char* message;
  };
  const Case cases[] = {
      {"wrong kind of value", [](TFormDescription& d) { d.Objects[3].Properties[1].Value = 1; },
       "Error reading Button1.Default: Invalid property value"},
      {"unknown enumeration value",
       [](TFormDescription& d) { d.Objects[0].Properties[0].Value = TIdent{"alLeft"}; },
       "Error reading Panel1.Align: Invalid property value"},
      {"unknown handler",
       [](TFormDescription& d) { d.Objects[3].Properties.back().Value = TIdent{"Button2Click"}; },
       "Error reading Button1.OnClick: Method Button2Click not found"},
      {"handler of the wrong shape",
       [](TFormDescription& d) { d.Properties[3].Value = TIdent{"FormClose"}; },
       "Error reading Form1.OnCreate: Invalid property value"},
  };
  for (const Case& c : cases) {
    TTestForm::description = Valid();
    c.spoil(TTestForm::description);
    try {
      delete ConstructForm<TTestForm>(nullptr);
      ADD_FAILURE() << c.name;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.name;
    }
  }
}

// Each case lists the indexes of values it must accept, and every other value must throw
// EReadError. ReadFloat accepts the integer 7 as well as 2.5, while ReadInteger rejects 2.5.
TEST(ValueTest, EachConversionTakesItsOwnKindAndNoOther) {
  const TValue values[] = {
      true, 7, 2.5, QStringLiteral("t"), TIdent{"alTop"}, TIdentSet{{"ssFamily"}}};
  // Which of the values above each conversion takes.
  struct Case {
    const char* conversion;
    void (*read)(const TValue&);
    std::vector<int> takes;
  };
  const Case cases[] = {
      {"ReadBool", [](const TValue& v) { ReadBool(v); }, {0}},
      {"ReadInteger", [](const TValue& v) { ReadInteger(v); }, {1}},
      {"ReadFloat", [](const TValue& v) { ReadFloat(v); }, {1, 2}},
      {"ReadString", [](const TValue& v) { ReadString(v); }, {3}},
      {"ReadIdent", [](const TValue& v) { ReadIdent(v); }, {4}},
      {"ReadSet", [](const TValue& v) { ReadSet(v); }, {5}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i) {
      const bool takes = std::find(c.takes.begin(), c.takes.end(), i) != c.takes.end();
      if (takes) {
        EXPECT_NO_THROW(c.read(values[i])) << c.conversion << " of value " << i;
      } else {
        EXPECT_THROW(c.read(values[i]), EReadError) << c.conversion << " of value " << i;
      }
    }
  }
  // An integer widens to float, and 20.5 converts exactly.
  EXPECT_EQ(ReadFloat(7), 7.0f);
  EXPECT_EQ(ReadFloat(20.5), 20.5f);
}

}  // namespace
