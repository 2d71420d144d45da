// The radios: the phone, Bluetooth and Wi-Fi, each switched on and off in
// the bits of the state broker's values that the programs read, so their
// watches see the change. The phone radio does not go off during a call.
#include "device/server/power.h"
#include "device/server/requests.h"
#include "device/server/output.h"
#include "device/server/state.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/radio.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace dev {

namespace {

// Lists, switches and reports the radios, whose state is held nowhere but in bits of registry
// values. The kRadios table says which value and bit belong to a radio and whether a set bit means
// on or off. IsOn and Switch both work from that table, so the protocol handlers and RadioStatus
// need no case for a particular radio. Switch reads the value, changes the radio's bits and writes
// it back, which keeps the other bits in it.
constexpr uint32_t kCallBits = kPhoneCallOnHold | kPhoneIncomingCall | kPhoneCallTalking;
constexpr uint32_t kBluetoothAudio = kBluetoothStereo | kBluetoothHandsFree;
constexpr uint32_t kWifiPowered = 0x01;
constexpr uint32_t kWifiConnected = 0x02;
constexpr uint32_t kErrorBusy = 170;  // ERROR_BUSY

struct Radio {
    RADIODEVTYPE type;
    const char16_t* name;
    const char16_t* key;
    const char16_t* value;
    uint32_t onBit;  // set while on; for the phone, set while off
    bool bitMeansOff;
    uint32_t clearedWhenOff;  // what cannot stay on without the radio
};
constexpr Radio kRadios[] = {
    {RADIODEVICES_PHONE, u"Phone", kPhoneState, u"Status", kPhoneRadioOff, true, 0},
    {RADIODEVICES_BLUETOOTH, u"Bluetooth", kHardwareState, u"Bluetooth", kBluetoothPowered, false, kBluetoothAudio},
    {RADIODEVICES_MANAGED, u"Wi-Fi", kHardwareState, u"Wifi", kWifiPowered, false, kWifiConnected},
};

uint32_t Bits(Device& d, const Radio& radio)
{
    uint32_t value = 0;
    RegistryGetDword(d, radio.key, radio.value, value);
    return value;
}

// The second comparison flips the result for the phone: with its bit set, true != true gives off,
// while for Bluetooth true != false gives on.
bool IsOn(Device& d, const Radio& radio) { return ((Bits(d, radio) & radio.onBit) != 0) != radio.bitMeansOff; }

uint32_t Switch(Device& d, uint32_t type, const std::u16string& name, uint32_t state)
{
    const Radio* radio = nullptr;
    // Type and name must both match, the name after folding.
    for (const Radio& r : kRadios)
        if (static_cast<uint32_t>(r.type) == type && FoldName(name) == FoldName(r.name)) radio = &r;
    if (radio == nullptr) return ERROR_FILE_NOT_FOUND;
    if (state > 1) return ERROR_INVALID_PARAMETER;
    uint32_t bits = Bits(d, *radio);
    // A call on hold or still ringing in counts as a call too, not just one in progress.
    if (radio->type == RADIODEVICES_PHONE && state == 0 && (bits & kCallBits) != 0) return kErrorBusy;
    bool on = state == 1;
    // Switching the phone on clears its bit and switching it off sets it; for the other two it is
    // the other way round.
    if (on != radio->bitMeansOff) bits |= radio->onBit;
    else bits &= ~radio->onBit;
    // Wi-Fi going off also loses its connected bit, and Bluetooth its audio bits. Switching on
    // again does not restore them.
    if (!on) bits &= ~radio->clearedWhenOff;
    uint32_t error = RegistrySet(d, radio->key, radio->value, REG_DWORD, DwordBytes(bits));
    if (error == 0) AddTraceNote(d, "device", "radio " + Utf8FromWide(radio->name) + (on ? " on" : " off"));
    return error;
}

}  // namespace

proto::RadioList::Reply Handle(Device& d, Process&, const proto::RadioList&)
{
    proto::RadioList::Reply reply;
    for (const Radio& radio : kRadios)
        reply.devices.push_back(
            proto::RadioDevice{static_cast<uint32_t>(radio.type), radio.name, radio.name, IsOn(d, radio) ? 1u : 0u});
    return reply;
}

proto::RadioSet::Reply Handle(Device& d, Process&, const proto::RadioSet& m)
{
    return {Switch(d, m.type, m.name, m.state)};
}

// The JSON form is a single member, "radios" with its object, for the caller to place inside an
// object; the text form is one line ending in a newline.
std::string RadioStatus(Device& d, bool json)
{
    std::string out;
    for (const Radio& radio : kRadios) {
        std::string name = Utf8FromWide(radio.name);
        if (json)
            out += Formatted("%s%s: %s", out.empty() ? "" : ", ", JsonQuote(name).c_str(),
                             IsOn(d, radio) ? "true" : "false");
        else out += (out.empty() ? "" : ", ") + name + (IsOn(d, radio) ? " on" : " off");
    }
    return json ? "\"radios\": {" + out + "}" : "radios " + out + "\n";
}

}  // namespace dev
