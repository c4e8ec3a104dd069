#pragma once

#include "framework/description.h"

// The window description of TForm1: the calculator window with its expression line, display
// and keypad.
const TFormDescription& tform1();
