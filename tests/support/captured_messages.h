#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "framework/show_message.h"

// Collects what ShowMessage would show, instead of a box, for the life of the object.
class CapturedMessages {
 public:
  CapturedMessages()
      : old_(SetMessageSink([this](const QString& text) { texts.push_back(text); })) {}
  ~CapturedMessages() { SetMessageSink(std::move(old_)); }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  std::vector<QString> texts;

 private:
  TMessageSink old_;
};
