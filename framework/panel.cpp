/*
 * A plain QWidget, 120 by 100, that takes no focus.
 */
#include "framework/panel.h"

#include <QWidget>

TPanel::TPanel(TComponent* owner) : TControl(owner, new QWidget) {
  Widget()->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 120, 100);
}
