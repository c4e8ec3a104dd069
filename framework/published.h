#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/component.h"
#include "framework/events.h"
#include "framework/reader.h"

// What a form class T publishes, written out by hand since C++ has no run-time type
// information for it: its event methods by name, and a setter for each control field.
template <class T>
struct TPublished {
  using NotifyMethod = void (T::*)(TObject*);
  using CloseMethod = void (T::*)(TObject*, TCloseAction&);
  using KeyMethod = void (T::*)(TObject*, Word&, QChar&, TShiftState);

  struct Method {
    std::string_view Name;
    std::variant<NotifyMethod, CloseMethod, KeyMethod> Address;
  };
  struct Field {
    std::string_view Name;
    // False when the component is not of the field's class.
    std::function<bool(T& form, TComponent& component)> Assign;
  };

  std::vector<Method> Methods;
  std::vector<Field> Fields;
};

// A field entry for a member pointer of any control class.
template <class T, class C>
typename TPublished<T>::Field PublishedField(std::string_view name, C* T::*member) {
  return {name, [member](T& form, TComponent& component) {
            C* c = dynamic_cast<C*>(&component);
            if (!c) return false;
            form.*member = c;
            return true;
          }};
}

// The binder the reader uses for a form of class T.
template <class T>
class TPublishedBinder final : public TBinder {
 public:
  TPublishedBinder(T& form, const TPublished<T>& published) : form_(form), published_(published) {}

  std::optional<TMethod> FindMethod(std::string_view name) const override {
    for (const auto& m : published_.Methods) {
      if (m.Name == name) return std::visit(Bind{&form_}, m.Address);
    }
    return std::nullopt;
  }

  void BindField(const QString& name, TComponent& component) override {
    for (const auto& f : published_.Fields) {
      if (QString::fromLatin1(f.Name.data(), static_cast<qsizetype>(f.Name.size())) != name) {
        continue;
      }
      if (!f.Assign(form_, component)) {
        throw EReadError(QStringLiteral("Field %1 cannot hold the component").arg(name));
      }
      return;
    }
  }

 private:
  // Each method shape becomes the event type of the same shape.
  struct Bind {
    T* form;
    TMethod operator()(typename TPublished<T>::NotifyMethod m) const {
      return TNotifyEvent([f = form, m](TObject* sender) { (f->*m)(sender); });
    }
    TMethod operator()(typename TPublished<T>::CloseMethod m) const {
      return TCloseEvent(
          [f = form, m](TObject* sender, TCloseAction& action) { (f->*m)(sender, action); });
    }
    TMethod operator()(typename TPublished<T>::KeyMethod m) const {
      return TKeyEvent([f = form, m](TObject* sender, Word& key, QChar& keyChar,
                                     TShiftState shift) { (f->*m)(sender, key, keyChar, shift); });
    }
  };

  T& form_;
  const TPublished<T>& published_;
};
