// Byte encoding of the protocol between the platform layer and the device
// server: little-endian integers, length-prefixed texts and blobs, frames of
// [u32 length][u16 kind][u16 flags][u32 seq][payload]. Both sides read every
// field with bounds checks: a short or oversized frame is an error, never a
// read past the buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace wire {

// Frames above this size are refused: nothing the platform exchanges is
// bigger (registry data is limited far below it).
constexpr uint32_t kMaxFrame = 8u << 20;
constexpr size_t kHeaderSize = 12;

struct FrameHeader {
    uint32_t length;  // payload bytes after the header
    uint16_t kind;
    uint16_t flags;
    uint32_t seq;
};

class Writer {
public:
    std::vector<uint8_t> bytes;

    void Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    template <typename T> void Int(T value)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        uint8_t buffer[sizeof(T)];
        auto v = static_cast<uint64_t>(value);
        for (size_t i = 0; i < sizeof(T); ++i) buffer[i] = static_cast<uint8_t>(v >> (8 * i));
        Raw(buffer, sizeof(T));
    }

    void operator()() {}
    template <typename T, typename... Rest> void operator()(const T& first, const Rest&... rest)
    {
        Put(first);
        (*this)(rest...);
    }

    void Put(bool v) { Int<uint8_t>(v ? 1 : 0); }
    void Put(const std::string& s)
    {
        Int<uint32_t>(static_cast<uint32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    void Put(const std::u16string& s)
    {
        Int<uint32_t>(static_cast<uint32_t>(s.size()));
        for (char16_t c : s) Int<uint16_t>(c);
    }
    void Put(const std::vector<uint8_t>& v)
    {
        Int<uint32_t>(static_cast<uint32_t>(v.size()));
        Raw(v.data(), v.size());
    }
    template <typename T> void Put(const std::vector<T>& v)
    {
        Int<uint32_t>(static_cast<uint32_t>(v.size()));
        for (const T& item : v) Put(item);
    }
    template <typename T> void Put(const T& v)
    {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            Int(v);
        } else {
            const_cast<T&>(v).Fields(*this);
        }
    }
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool ok() const { return ok_; }
    bool AtEnd() const { return p_ == end_; }

    template <typename T> void Int(T& value)
    {
        if (!Need(sizeof(T))) {
            value = T{};
            return;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
        p_ += sizeof(T);
        value = static_cast<T>(v);
    }

    void operator()() {}
    template <typename T, typename... Rest> void operator()(T& first, Rest&... rest)
    {
        Get(first);
        (*this)(rest...);
    }

    void Get(bool& v)
    {
        uint8_t b = 0;
        Int(b);
        v = b != 0;
    }
    void Get(std::string& s)
    {
        uint32_t n = 0;
        Int(n);
        if (!Need(n)) return;
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
    }
    void Get(std::u16string& s)
    {
        uint32_t n = 0;
        Int(n);
        if (n > Remaining() / 2) {
            ok_ = false;
            return;
        }
        s.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            uint16_t c = 0;
            Int(c);
            s[i] = c;
        }
    }
    void Get(std::vector<uint8_t>& v)
    {
        uint32_t n = 0;
        Int(n);
        if (!Need(n)) return;
        v.assign(p_, p_ + n);
        p_ += n;
    }
    template <typename T> void Get(std::vector<T>& v)
    {
        uint32_t n = 0;
        Int(n);
        // Every element takes at least one byte: a count beyond the rest of
        // the frame is malformed.
        if (n > Remaining()) {
            ok_ = false;
            return;
        }
        v.clear();
        v.resize(n);
        for (uint32_t i = 0; i < n && ok_; ++i) Get(v[i]);
    }
    template <typename T> void Get(T& v)
    {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            Int(v);
        } else {
            v.Fields(*this);
        }
    }

private:
    size_t Remaining() const { return static_cast<size_t>(end_ - p_); }
    bool Need(size_t n)
    {
        if (!ok_ || n > Remaining()) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

// Encodes a frame: header then the fields of the message.
template <typename Message>
std::vector<uint8_t> EncodeFrame(uint16_t kind, uint16_t flags, uint32_t seq, const Message& message)
{
    Writer w;
    w.bytes.resize(kHeaderSize);
    w.Put(message);
    uint32_t length = static_cast<uint32_t>(w.bytes.size() - kHeaderSize);
    uint8_t* h = w.bytes.data();
    auto put = [](uint8_t* at, uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(h, length, 4);
    put(h + 4, kind, 2);
    put(h + 6, flags, 2);
    put(h + 8, seq, 4);
    return std::move(w.bytes);
}

// Encodes a frame of a message that carries its own kind (kKind).
template <typename Message> std::vector<uint8_t> EncodeMessage(uint16_t flags, uint32_t seq, const Message& message)
{
    return EncodeFrame(static_cast<uint16_t>(Message::kKind), flags, seq, message);
}

inline FrameHeader DecodeHeader(const uint8_t* h)
{
    auto get = [](const uint8_t* at, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
        return v;
    };
    return FrameHeader{static_cast<uint32_t>(get(h, 4)), static_cast<uint16_t>(get(h + 4, 2)),
                       static_cast<uint16_t>(get(h + 6, 2)), static_cast<uint32_t>(get(h + 8, 4))};
}

// Decodes a payload into a message; false when it is short, malformed or has
// bytes left over.
template <typename Message> bool DecodePayload(const std::vector<uint8_t>& payload, Message& message)
{
    Reader r(payload.data(), payload.size());
    r.Get(message);
    return r.ok() && r.AtEnd();
}

// Blocking socket helpers: write a whole buffer, read exactly n bytes.
// Both return false when the peer is gone.
bool WriteAll(int fd, const void* data, size_t size);
bool ReadExact(int fd, void* data, size_t size);
// Waits up to spinMicros, without sleeping, for data on the socket; true
// when there is some. Waking a blocked thread costs far more than a short
// spin on a busy exchange of messages.
bool SpinUntilReadable(int fd, int spinMicros);
// Reads one frame; false on a closed socket or a frame beyond kMaxFrame.
bool ReadFrame(int fd, FrameHeader& header, std::vector<uint8_t>& payload);

}  // namespace wire
