// What the control interface prints: formatted text and JSON strings.
#pragma once

#include <string>

namespace dev {

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A JSON string literal of the text, quotes and escapes included.
std::string JsonQuote(const std::string& text);

}  // namespace dev
