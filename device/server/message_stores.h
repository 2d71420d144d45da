// The device's message stores, kept in device.db: "SMS", "MMS" and one per
// e-mail account, each an inbox of messages (sender, subject, an SMS's text
// as its subject, delivery time in UTC, flags with the read bit 0x01;
// delivery time and flags may be missing). Programs read them through the
// messaging calls (platform/messaging.h, requests 320..329); showing a
// message starts the messaging stand-in \Windows\tmail.exe with "-show ID"
// and marks the message read. The device publishes the unread counts under
// HKCU System\State\Messages ("SMS\Unread", "MMS\Unread",
// "TotalEmail\Unread" "Count", "Last Received Account", "VMail\Total\Unread"
// "Count") and a shell notification of the message's class for each new
// unread one. A user or a test drives them with `sms`, `mms`, `email`,
// `voicemail` and `message`.
#pragma once

#include "device/server/device.h"

#include <string>
#include <vector>

namespace dev {

// sms FROM TEXT | mms FROM SUBJECT | email ACCOUNT FROM SUBJECT, each
// [--at TIME|none] [--flags F|none]: a new message, its id printed.
ControlAnswer SmsCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer MmsCommand(Device& d, const std::vector<std::string>& args, bool json);
ControlAnswer EmailCommand(Device& d, const std::vector<std::string>& args, bool json);
// voicemail COUNT: the unread voicemails.
ControlAnswer VoicemailCommand(Device& d, const std::vector<std::string>& args, bool json);
// message list | message read ID | message delete ID
ControlAnswer MessageCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
