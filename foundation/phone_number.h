// Phone numbers as the lock screen shows and sends them: whether a text is a
// number at all, the North American form of a ten- or eleven-digit number,
// and whether a number may be sent an SMS.
#pragma once

#include "platform/types.h"

// Longer than 3 characters, each in 32..63 (digits, blanks, + - ( ) * # ...).
bool IsPhoneNumberText(LPCWSTR text);
// Keeps the digits alone, in place; ten digits, or eleven beginning with 1,
// become "+1 (555) 123-4567". A number written with "+" gets that form only
// when its digits begin with 1 (its country code). True for the "+1" form;
// capacity is the buffer's, 18 characters at least.
bool FormatPhoneNumber(LPWSTR text, size_t capacity);
// A number an SMS may go to: 1 or more of 0-9, +, *, #, p and w only.
bool IsSmsNumber(LPCWSTR text);
