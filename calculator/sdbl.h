#pragma once

#include <QString>

// The display text read as a Double: malformed text reads as +0; a number beyond the Double
// range raises EOverflow.
double SDbl(const QString& s);
