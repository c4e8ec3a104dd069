#pragma once

#include <memory>

#include "framework/published.h"
#include "framework/reader.h"

class TComponent;

// Constructs a form of class T with the given owner (none: the caller owns it), stores it in
// *variable before its description is applied, and builds it from T::Description(), binding
// through T::Published(). On failure the form is freed, *variable is null again and the error
// goes on to the caller.
template <class T>
T* ConstructForm(TComponent* owner, T** variable = nullptr) {
  std::unique_ptr<T> form(new T(owner));
  struct ResetOnFailure {
    T** variable;
    bool done = false;
    ~ResetOnFailure() {
      if (!done && variable) *variable = nullptr;
    }
  } reset{variable};
  if (variable) *variable = form.get();
  TPublishedBinder<T> binder(*form, T::Published());
  TReader(binder).ReadForm(*form, T::Description());
  reset.done = true;
  return form.release();
}
