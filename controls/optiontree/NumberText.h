// Numbers as the option tree's editing windows show and read them.
#pragma once

#include "platform/base/CString.h"

namespace optiontree {

// True with the number when the whole text, blanks around it allowed, is a
// decimal number (a leading minus, a fraction and an exponent allowed);
// false with 0 otherwise.
bool ReadNumberText(const CString& text, double& value);
// The same, truncated toward zero to a whole number within [low, high].
bool ReadWholeNumberText(const CString& text, long long low, long long high, long long& value);
// The shortest text that reads back as the same number; whole numbers have
// no decimal point.
CString WriteNumberText(double value);
CString WriteNumberText(float value);

} // namespace optiontree
