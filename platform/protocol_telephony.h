// The telephony line's and the SIM's part of the protocol (kinds 290..309),
// and the phone device's (375..389):
// a program's line application with its hidden event window, the line's
// capabilities, opening it, placing, answering and dropping calls, a call's
// information, the events the window is told to fetch, and the SIM card's
// phonebook; the phone device's hook switches with the volume and the gain
// of each hook device. Part of platform/protocol.h, which declares its kinds; include that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// What the device posts to a line application's and a SIM's event window
// (WM_APP + 0x3F00 and + 0x3F01): events wait to be fetched; a SIM
// notification with its code in wParam.
constexpr uint32_t kLineEventMessage = 0xBF00;
constexpr uint32_t kSimEventMessage = 0xBF01;

// The answer of a request that only succeeds or fails: 0 or a LINEERR_ code.
struct LineResult {
    uint32_t error = 0;
    template <class IO> void Fields(IO& io) { io(error); }
};

// A line application whose events are posted to window (kLineEventMessage)
// on the program's initialising thread. deviceCount 0: the phone has no line.
struct LineInitialize {
    static constexpr Kind kKind = Kind::LineInitialize;
    uint32_t window = 0;
    std::u16string appName;
    template <class IO> void Fields(IO& io) { io(window, appName); }
    struct Reply {
        uint32_t error = 0;
        uint32_t lineApp = 0;
        uint32_t deviceCount = 0;
        template <class IO> void Fields(IO& io) { io(error, lineApp, deviceCount); }
    };
};

struct LineShutdown {
    static constexpr Kind kKind = Kind::LineShutdown;
    uint32_t lineApp = 0;
    template <class IO> void Fields(IO& io) { io(lineApp); }
    using Reply = LineResult;
};

struct LineDeviceCaps {
    static constexpr Kind kKind = Kind::LineDeviceCaps;
    uint32_t lineApp = 0;
    uint32_t device = 0;
    template <class IO> void Fields(IO& io) { io(lineApp, device); }
    struct Reply {
        uint32_t error = 0;
        std::u16string lineName;
        uint32_t mediaModes = 0;
        uint32_t addresses = 0;
        uint32_t permanentId = 0;
        template <class IO> void Fields(IO& io) { io(error, lineName, mediaModes, addresses, permanentId); }
    };
};

struct LineOpen {
    static constexpr Kind kKind = Kind::LineOpen;
    uint32_t lineApp = 0;
    uint32_t device = 0;
    uint32_t privileges = 0;
    uint32_t mediaModes = 0;
    template <class IO> void Fields(IO& io) { io(lineApp, device, privileges, mediaModes); }
    struct Reply {
        uint32_t error = 0;
        uint32_t line = 0;
        template <class IO> void Fields(IO& io) { io(error, line); }
    };
};

struct LineClose {
    static constexpr Kind kKind = Kind::LineClose;
    uint32_t line = 0;
    template <class IO> void Fields(IO& io) { io(line); }
    using Reply = LineResult;
};

// What a call does asynchronously: the request's id, answered later by a
// LINE_REPLY event; the call's handle where the request makes a call.
struct LineAsyncReply {
    uint32_t error = 0;
    uint32_t requestId = 0;
    uint32_t call = 0;
    template <class IO> void Fields(IO& io) { io(error, requestId, call); }
};

struct LineMakeCall {
    static constexpr Kind kKind = Kind::LineMakeCall;
    uint32_t line = 0;
    std::u16string number;
    uint32_t mediaMode = 0;
    template <class IO> void Fields(IO& io) { io(line, number, mediaMode); }
    using Reply = LineAsyncReply;
};

// action: kCallAnswer, kCallDrop or kCallDeallocate, by a program with a
// line application.
struct LineCallAction {
    static constexpr Kind kKind = Kind::LineCallAction;
    uint32_t call = 0;
    uint32_t action = 0;
    template <class IO> void Fields(IO& io) { io(call, action); }
    using Reply = LineAsyncReply;
};
constexpr uint32_t kCallAnswer = 1;
constexpr uint32_t kCallDrop = 2;
constexpr uint32_t kCallDeallocate = 3;

struct LineCallInfo {
    static constexpr Kind kKind = Kind::LineCallInfo;
    uint32_t call = 0;
    template <class IO> void Fields(IO& io) { io(call); }
    struct Reply {
        uint32_t error = 0;
        uint32_t mediaMode = 0;
        uint32_t origin = 0;     // LINECALLORIGIN_ bits
        uint32_t callState = 0;  // LINECALLSTATE_ bit
        uint32_t callerIdFlags = 0;
        std::u16string callerId;
        std::u16string callerName;
        int64_t connectedTick = -1;  // device tick of the connect, -1 before
        template <class IO> void Fields(IO& io)
        {
            io(error, mediaMode, origin, callState, callerIdFlags, callerId, callerName, connectedTick);
        }
    };
};

// The oldest event not yet fetched; none when the queue is empty.
struct LineNextEvent {
    static constexpr Kind kKind = Kind::LineNextEvent;
    uint32_t lineApp = 0;
    template <class IO> void Fields(IO& io) { io(lineApp); }
    struct Reply {
        bool some = false;
        uint32_t device = 0;  // the line or call handle
        uint32_t message = 0;
        uint32_t param1 = 0, param2 = 0, param3 = 0;
        template <class IO> void Fields(IO& io) { io(some, device, message, param1, param2, param3); }
    };
};

// ---- the SIM card ------------------------------------------------------------

// The SIM's notifications are posted to window (kSimEventMessage) with the
// notification code in wParam.
struct SimOpen {
    static constexpr Kind kKind = Kind::SimOpen;
    uint32_t window = 0;
    bool notifications = false;
    template <class IO> void Fields(IO& io) { io(window, notifications); }
    struct Reply {
        uint32_t error = 0;
        uint32_t sim = 0;
        template <class IO> void Fields(IO& io) { io(error, sim); }
    };
};

struct SimClose {
    static constexpr Kind kKind = Kind::SimClose;
    uint32_t sim = 0;
    template <class IO> void Fields(IO& io) { io(sim); }
    using Reply = LineResult;
};

struct SimPhonebookStatus {
    static constexpr Kind kKind = Kind::SimPhonebookStatus;
    uint32_t sim = 0;
    uint32_t storage = 0;
    template <class IO> void Fields(IO& io) { io(sim, storage); }
    struct Reply {
        uint32_t error = 0;
        uint32_t used = 0;
        uint32_t total = 0;
        template <class IO> void Fields(IO& io) { io(error, used, total); }
    };
};

// Entries are numbered from 1 in the order they are kept.
struct SimReadEntry {
    static constexpr Kind kKind = Kind::SimReadEntry;
    uint32_t sim = 0;
    uint32_t storage = 0;
    uint32_t index = 0;
    template <class IO> void Fields(IO& io) { io(sim, storage, index); }
    struct Reply {
        uint32_t error = 0;
        std::u16string address;
        std::u16string text;
        template <class IO> void Fields(IO& io) { io(error, address, text); }
    };
};

// ---- the phone device ------------------------------------------------------

// A phone application; deviceCount 0: the phone has no phone device.
struct PhoneInitialize {
    static constexpr Kind kKind = Kind::PhoneInitialize;
    std::u16string appName;
    template <class IO> void Fields(IO& io) { io(appName); }
    struct Reply {
        uint32_t error = 0;
        uint32_t phoneApp = 0;
        uint32_t deviceCount = 0;
        template <class IO> void Fields(IO& io) { io(error, phoneApp, deviceCount); }
    };
};

// Also closes every phone the application opened.
struct PhoneShutdown {
    static constexpr Kind kKind = Kind::PhoneShutdown;
    uint32_t phoneApp = 0;
    template <class IO> void Fields(IO& io) { io(phoneApp); }
    using Reply = LineResult;
};

struct PhoneOpen {
    static constexpr Kind kKind = Kind::PhoneOpen;
    uint32_t phoneApp = 0;
    uint32_t device = 0;
    uint32_t privilege = 0;
    template <class IO> void Fields(IO& io) { io(phoneApp, device, privilege); }
    struct Reply {
        uint32_t error = 0;
        uint32_t phone = 0;
        template <class IO> void Fields(IO& io) { io(error, phone); }
    };
};

struct PhoneClose {
    static constexpr Kind kKind = Kind::PhoneClose;
    uint32_t phone = 0;
    template <class IO> void Fields(IO& io) { io(phone); }
    using Reply = LineResult;
};

// The hook-switch mode, volume and gain of the handset, the speaker and the
// headset, in that order.
struct PhoneGetStatus {
    static constexpr Kind kKind = Kind::PhoneGetStatus;
    uint32_t phone = 0;
    template <class IO> void Fields(IO& io) { io(phone); }
    struct Reply {
        uint32_t error = 0;
        std::vector<uint32_t> hookModes, volumes, gains;
        template <class IO> void Fields(IO& io) { io(error, hookModes, volumes, gains); }
    };
};

// hookDevice: one PHONEHOOKSWITCHDEV_ bit.
struct PhoneGetGain {
    static constexpr Kind kKind = Kind::PhoneGetGain;
    uint32_t phone = 0;
    uint32_t hookDevice = 0;
    template <class IO> void Fields(IO& io) { io(phone, hookDevice); }
    struct Reply {
        uint32_t error = 0;
        uint32_t gain = 0;
        template <class IO> void Fields(IO& io) { io(error, gain); }
    };
};

// Sets a hook device's volume (gain false) or gain, 0..0xFFFF, by a program
// that opened the phone as its owner.
struct PhoneSetLevel {
    static constexpr Kind kKind = Kind::PhoneSetLevel;
    uint32_t phone = 0;
    uint32_t hookDevice = 0;
    bool gain = false;
    uint32_t level = 0;
    template <class IO> void Fields(IO& io) { io(phone, hookDevice, gain, level); }
    using Reply = LineResult;
};

}  // namespace proto
