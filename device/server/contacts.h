// The device's contact store: contacts with a name, phone numbers and an
// optional picture (the encoded file), kept in device.db. Programs find a
// contact by phone number and read its picture (platform/pim.h); a user or
// a test adds contacts with `contact add`. The calendar, tasks and the rest
// of the contact properties come with the calendar service.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// The largest picture a contact keeps.
constexpr size_t kMaxContactPicture = 2u << 20;

// Adds a contact; its id, or 0 with the reason in error.
// The label names the number for the call screens ("Work", "Mobile").
uint64_t AddContact(Device& d, const std::u16string& name, const std::u16string& number, const std::u16string& label,
                    const std::vector<uint8_t>& picture, std::string& error);
// The contact a number belongs to: the same digits, or when both have at
// least seven digits the same last seven (an exact match wins). 0: none.
uint64_t FindContactByNumber(Device& d, const std::u16string& number, bool* hasPicture, std::u16string* name = nullptr,
                             std::u16string* label = nullptr);
// The matched contact's name and the number's label; false when none matches.
bool FindContactName(Device& d, const std::u16string& number, std::u16string& name, std::u16string& label);
bool ReadContactPicture(Device& d, uint64_t contactId, std::vector<uint8_t>& picture);

// contact add NAME NUMBER [--picture FILE] [--label TEXT] | contact list
ControlAnswer ContactCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
