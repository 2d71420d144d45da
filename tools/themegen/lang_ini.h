// The default lang.ini: every text key of the four programs with its
// English text, as UTF-16LE with a byte-order mark and CR LF line ends.
#pragma once

#include <filesystem>
#include <string>

bool WriteLangIni(const std::filesystem::path& path, std::string* error);
