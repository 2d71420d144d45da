// The shell's notification store: each notification is a registry key
// HKLM "System\State\Shell\Notifications\{class}\<id>" with its title,
// text, flags and bubble order (platform/notification.h names them), written
// through the device's registry so that every watch sees it and kept there
// across restarts. A notification that goes to the bubble (its flags and its
// class's options decide, platform/notification.h) takes the next order and
// is posted to the shell's bubble window "WinCENotify" as WM_NOTIFY with its
// id; the shell shows the one of the highest order. Programs
// reach the store through requests 240..249; a user or a test with
// `notify add|list|remove`.
#pragma once

#include "device/server/device.h"
#include "platform/protocol.h"

#include <string>
#include <vector>

namespace dev {

struct Notification {
    std::u16string clsid;  // as the store writes it: "{XXXXXXXX-XXXX-...}", upper case
    uint32_t id = 0;
    proto::NotificationContent content;
    uint32_t order = 0;  // its place among those that went to the bubble; 0: not there
};

// The class as the store writes it; false when the text is not a GUID in
// braces.
bool CanonicalClass(const std::u16string& text, std::u16string& clsid);

// Each returns 0 or the error: ERROR_INVALID_PARAMETER for a class that is
// not a GUID or a text that is too long, ERROR_ALREADY_EXISTS for an add of
// an id the class has, ERROR_FILE_NOT_FOUND for a notification that is not
// there.
uint32_t AddNotification(Device& d, const std::u16string& clsid, uint32_t id,
                         const proto::NotificationContent& content);
// Changes what the mask (SHNUM_ bits) names; new flags that send it to the
// bubble give it the next order, others order 0.
uint32_t UpdateNotification(Device& d, const std::u16string& clsid, uint32_t id, uint32_t mask,
                            const proto::NotificationContent& content);
// A class left without notifications loses its key too.
uint32_t RemoveNotification(Device& d, const std::u16string& clsid, uint32_t id);
uint32_t GetNotification(Device& d, const std::u16string& clsid, uint32_t id, Notification& notification);
// The class of a name `notify` takes (sms, mms, email, reminder) or of a
// GUID in braces; false for anything else.
bool NamedNotificationClass(const std::string& name, std::u16string& clsid);
// Every notification, class by class in the registry's order, ids rising.
std::vector<Notification> ListNotifications(Device& d);

// notify add CLASS --title T --text X [--flags F] | notify list |
// notify remove CLASS ID; CLASS is a GUID in braces or sms, mms, email,
// reminder.
ControlAnswer NotifyCommand(Device& d, const std::vector<std::string>& args, bool json);

}  // namespace dev
