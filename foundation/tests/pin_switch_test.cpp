// The PIN switch read by every program: only an explicit 00 turns a set PIN
// off; a switch of any other form counts as on while a PIN value exists.
#include "foundation/messages.h"
#include "foundation/pin.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Plants a switch value and a password value under the suite's key, then asks for the answer
// twice: ReadPinSwitch reads through the open key, and IsPinLockOn has to find the key itself.
// Both must agree in every case of the table. A binary switch of one byte decides alone, even
// without a password; with any other form, or none, the answer is whether a password value exists.
// The last test leaves out the key altogether.
struct SwitchCase {
    const char* name;
    DWORD type;  // 0: no switch
    std::vector<BYTE> data;
    bool pinValue;  // a "SavedPassword" value of any form
    bool on;
};
void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class PinSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(PinSwitch, FailsClosedWhileAPinIsSet)
{
    const SwitchCase& c = GetParam();
    fixture::Device device;
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, suite::kSuiteKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The data goes in with its own type and size, unchecked, so that the malformed forms really
    // reach the registry.
    if (c.type != 0) RegSetValueEx(key, kPinSwitchValue, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    // Three arbitrary bytes are enough, since only the presence of the password value counts here
    // and not its content.
    const BYTE garbage[3] = {1, 2, 3};
    if (c.pinValue) RegSetValueEx(key, kSavedPasswordValue, 0, REG_BINARY, garbage, sizeof garbage);
    EXPECT_EQ(ReadPinSwitch(key), c.on);
    RegCloseKey(key);
    EXPECT_EQ(IsPinLockOn(), c.on);
}

INSTANTIATE_TEST_SUITE_P(Forms, PinSwitch,
                         ::testing::Values(SwitchCase{"On", REG_BINARY, {1}, true, true},
                                           SwitchCase{"Off", REG_BINARY, {0}, true, false},
                                           SwitchCase{"OnWithoutAPin", REG_BINARY, {1}, false, true},
                                           SwitchCase{"MissingWithAPin", 0, {}, true, true},
                                           SwitchCase{"MissingWithoutAPin", 0, {}, false, false},
                                           SwitchCase{"DwordWithAPin", REG_DWORD, {0, 0, 0, 0}, true, true},
                                           SwitchCase{"TwoBytesWithAPin", REG_BINARY, {0, 0}, true, true},
                                           SwitchCase{"TextWithAPin", REG_SZ, {'0', 0}, true, true},
                                           SwitchCase{"OneByteOfAnotherTypeWithAPin", REG_DWORD, {0}, true, true},
                                           SwitchCase{"DwordWithoutAPin", REG_DWORD, {1, 0, 0, 0}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing creates the key here, so there is neither a switch nor a password value to fall back on,
// and the missing key must read as off.
TEST(PinSwitch, WithoutTheSuiteKeyThePinIsOff)
{
    fixture::Device device;
    EXPECT_FALSE(IsPinLockOn());
}

}  // namespace
