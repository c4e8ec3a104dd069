/*
 * Tests how TComponent owns other components and finds them by name. An owner finds what it owns
 * by name in any letter case, and frees its components last-created first when it goes. A
 * component deleted on its own leaves its owner's list. A name is rejected if it is not an
 * identifier or if it clashes with another name under the same owner. TTracked writes its name
 * into a shared vector from its destructor, so the order of frees can be checked once the owner's
 * scope ends.
 */
#include "framework/component.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "tests/support/printers.h"

namespace {

// Records the order in which components are freed.
class TTracked : public TComponent {
 public:
  // The vector is held by reference, so it must outlive every TTracked made with it. Each test
  // declares it before the owner, so it is destroyed after the owner.
  TTracked(TComponent* owner, const char* name, std::vector<QString>& freed)
      : TComponent(owner), freed_(freed) {
    SetName(QString::fromLatin1(name));
  }
  // Name() is read in this body, before TComponent's destructor runs, so the name is recorded
  // before this component frees what it owns.
  ~TTracked() override { freed_.push_back(Name()); }

 private:
  std::vector<QString>& freed_;
};

TEST(ComponentTest, FindComponentIgnoresLetterCase) {
  std::vector<QString> freed;
  TComponent owner(nullptr);
  auto* a = new TTracked(&owner, "Button1", freed);
  // Button12 begins with Button1, so the lookups below show that whole names are matched, not
  // prefixes.
  auto* b = new TTracked(&owner, "Button12", freed);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("Button1")), a);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("BUTTON12")), b);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("button12")), b);
  EXPECT_EQ(owner.FindComponent(QStringLiteral("Button2")), nullptr);
  // An empty query matches neither named component.
  EXPECT_EQ(owner.FindComponent(QString()), nullptr);
}

TEST(ComponentTest, OwnerFreesWhatItOwnsLastCreatedFirst) {
  std::vector<QString> freed;
  {
    TComponent owner(nullptr);
    new TTracked(&owner, "A", freed);
    auto* b = new TTracked(&owner, "B", freed);
    // BChild is owned by B, not by owner, so owner counts three components and BChild goes when B
    // is freed.
    new TTracked(b, "BChild", freed);
    new TTracked(&owner, "C", freed);
    EXPECT_EQ(owner.Components().size(), 3u);
  }
  // A component's own destructor runs before it frees what it owns.
  EXPECT_EQ(freed, (std::vector<QString>{"C", "B", "BChild", "A"}));
}

TEST(ComponentTest, FreeingAComponentTakesItOffItsOwner) {
  std::vector<QString> freed;
  TComponent owner(nullptr);
  auto* a = new TTracked(&owner, "A", freed);
  // After a direct delete the owner must no longer list a, or it would reach a freed object when
  // it is freed itself.
  delete a;
  EXPECT_TRUE(owner.Components().empty());
  EXPECT_EQ(owner.FindComponent(QStringLiteral("A")), nullptr);
}

TEST(ComponentTest, NamesAreIdentifiersUniqueUnderOneOwner) {
  std::vector<QString> freed;
  TComponent owner(nullptr);
  auto* a = new TTracked(&owner, "Edit1", freed);
  // other is declared after owner, so it is destroyed first and leaves owner's list before owner
  // frees the rest.
  TComponent other(&owner);
  EXPECT_THROW(other.SetName(QStringLiteral("EDIT1")), EComponentError);
  // A leading digit, a space, a hyphen and a character decoded from non-ASCII UTF-8 bytes are each
  // rejected.
  for (const char* bad : {"1abc", "a b", "a-b", "\xc3\xa9"}) {
    EXPECT_THROW(other.SetName(QString::fromUtf8(bad)), EComponentError) << bad;
  }
  other.SetName(QStringLiteral("_Edit2"));
  EXPECT_EQ(owner.FindComponent(QStringLiteral("_edit2")), &other);
  a->SetName(QStringLiteral("EDIT1"));  // a new spelling of its own name
  EXPECT_EQ(a->Name(), QStringLiteral("EDIT1"));
}

}  // namespace
