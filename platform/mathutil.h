// Integer arithmetic the way the platform does it.
#pragma once

// number x numerator / denominator through a 64-bit product, rounded half
// away from zero; -1 when the denominator is 0 or the result does not fit
// in 32 bits.
int MulDiv(int number, int numerator, int denominator);
