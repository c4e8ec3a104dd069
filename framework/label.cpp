/*
 * Keeps a QLabel in step with the control's text and, when AutoSize is on, keeps its height in
 * step with the font. TextChanged and FontChanged both end in AdjustSize, and turning AutoSize on
 * applies it at once. The description properties AutoSize and WordWrap are handled here; any other
 * name goes on to TTextControl.
 */
#include "framework/label.h"

#include <QFontMetricsF>
#include <QLabel>

// Starts at 120 by 17 and takes no keyboard focus, so TKeyPath::TabOrder passes it over.
TLabel::TLabel(TComponent* owner) : TTextControl(owner, new QLabel) {
  label()->setTextFormat(Qt::PlainText);
  label()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label()->setWordWrap(false);
  label()->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 120, 17);
}

QLabel* TLabel::label() const {
  return static_cast<QLabel*>(Widget());
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == auto_size_) return;
  auto_size_ = autoSize;
  AdjustSize();
}

void TLabel::SetWordWrap(bool wordWrap) {
  word_wrap_ = wordWrap;
  if (label()) label()->setWordWrap(wordWrap);
}

void TLabel::TextChanged() {
  if (label()) label()->setText(Text());
  AdjustSize();
}

void TLabel::FontChanged() {
  AdjustSize();
}

void TLabel::AdjustSize() {
  // The description's own height stands until the window is built.
  if (!auto_size_ || IsLoading() || Text().isEmpty() || !label()) return;
  // Changing the height realigns the parent, so the controls below follow.
  SetHeight(static_cast<float>(QFontMetricsF(label()->font()).height()));
}

bool TLabel::SetProperty(std::string_view name, const TValue& value, const TMethodFinder& methods) {
  if (name == "AutoSize") {
    SetAutoSize(ReadBool(value));
  } else if (name == "WordWrap") {
    SetWordWrap(ReadBool(value));
  } else {
    return TTextControl::SetProperty(name, value, methods);
  }
  return true;
}
