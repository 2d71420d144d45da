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
uint64_t AddContact(Device& d, const std::u16string& name, const std::u16string& number,
                    const std::vector<uint8_t>& picture, std::string& error);
// The contact a number belongs to: the same digits, or when both have at
// least seven digits the same last seven (an exact match wins). 0: none.
uint64_t FindContactByNumber(Device& d, const std::u16string& number, bool* hasPicture);
bool ReadContactPicture(Device& d, uint64_t contactId, std::vector<uint8_t>& picture);

// contact add NAME NUMBER [--picture FILE] | contact list
ControlAnswer ContactCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
