// Device paths on the host: the phone's file system is a host folder (the
// device root); device paths use "\" (or "/") as separator, compare without
// case, and a path without a leading "\" starts at the root. A ".." component
// is refused, so no device path leads outside the root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a device path into its components; false for "..".
bool SplitDevicePath(std::u16string_view devicePath, std::vector<std::u16string>& components);

// The host path of a device path. Every component that names an existing
// entry without regard to case takes that entry's real name; the others are
// kept as given. Empty on a refused path.
std::string HostPathOf(const std::string& root, std::u16string_view devicePath);

// The device path ("\Program Files\x.exe") of a host path inside the root;
// empty when it lies outside.
std::u16string DevicePathOf(const std::string& root, const std::string& hostPath);

// Names compare without case in the file system, the registry and kernel
// object names: these fold them alike.
bool SameFileName(std::u16string_view a, std::u16string_view b);
std::u16string FoldName(std::u16string_view name);
