// Movable memory blocks and the read-only memory streams over them that the
// imaging service and the contact store hand pictures in; and the COM
// apartment calls, which have nothing to set up here.
#include "platform/imaging.h"

#include "platform/error.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Keeps each memory block as a heap object whose address is the handle, and lets a stream read
// that block in place, without a copy. GlobalAlloc makes the bytes, GlobalLock hands out their
// address, and a stream from CreateStreamOnHGlobal holds the handle and a position that Read and
// Seek move. The block must outlive the streams over it; the last Release frees it as well if the
// stream owns it.
struct Block {
    std::vector<uint8_t> bytes;
    int locks = 0;
};

Block* BlockOf(HGLOBAL handle) { return reinterpret_cast<Block*>(handle); }

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void CoUninitialize() {}

HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    auto* block = new (std::nothrow) Block;
    if (block == nullptr) return nullptr;
    try {
        // The new bytes are all zero. A failed resize must not leave as an exception: callers
        // expect a null handle.
        block->bytes.resize(bytes);
    } catch (const std::bad_alloc&) {
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(block);
}

LPVOID GlobalLock(HGLOBAL handle)
{
    Block* block = BlockOf(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    Block* block = BlockOf(handle);
    if (block == nullptr || block->locks == 0) return FALSE;
    // TRUE means still locked: after two locks the first unlock returns TRUE and the second FALSE.
    return --block->locks > 0;
}

size_t GlobalSize(HGLOBAL handle)
{
    Block* block = BlockOf(handle);
    return block == nullptr ? 0 : block->bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    delete BlockOf(handle);
    return nullptr;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL freeOnRelease, IStream** stream)
{
    if (stream == nullptr) return E_INVALIDARG;
    *stream = nullptr;
    if (block == nullptr) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (block == nullptr) return E_OUTOFMEMORY;
        // The caller never had this handle, so the stream has to own the block whatever was asked.
        freeOnRelease = TRUE;
    }
    auto* s = new (std::nothrow) IStream;
    if (s == nullptr) return E_OUTOFMEMORY;
    s->block = block;
    s->freeOnRelease = freeOnRelease != FALSE;
    *stream = s;
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block)
{
    if (stream == nullptr || block == nullptr) return E_INVALIDARG;
    *block = stream->block;
    return S_OK;
}

HRESULT IStream::Read(void* buffer, ULONG bytes, ULONG* read)
{
    if (read != nullptr) *read = 0;
    if (buffer == nullptr && bytes != 0) return STG_E_INVALIDFUNCTION;
    const std::vector<uint8_t>& data = BlockOf(block)->bytes;
    // Seek may leave the position past the end, where the plain subtraction would wrap. With 10
    // bytes, position 8 and 4 wanted, 2 are copied and the result is S_FALSE.
    const uint64_t available = position < data.size() ? data.size() - position : 0;
    const ULONG n = static_cast<ULONG>(std::min<uint64_t>(bytes, available));
    if (n != 0) std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (read != nullptr) *read = n;
    return n == bytes ? S_OK : S_FALSE;
}

HRESULT IStream::Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition)
{
    int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET: break;
    case STREAM_SEEK_CUR: base = static_cast<int64_t>(position); break;
    case STREAM_SEEK_END: base = static_cast<int64_t>(BlockOf(block)->bytes.size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    // The base is not negative, so only a positive move can overflow; it is compared before
    // anything is added.
    if ((move < 0 && base + move < 0) || (move > 0 && move > INT64_MAX - base)) return STG_E_INVALIDFUNCTION;
    position = static_cast<uint64_t>(base + move);
    if (newPosition != nullptr) *newPosition = position;
    return S_OK;
}

ULONG IStream::AddRef() { return ++references; }

ULONG IStream::Release()
{
    // Kept in a local because the member is gone after the delete.
    const ULONG left = --references;
    if (left == 0) {
        if (freeOnRelease) GlobalFree(block);
        delete this;
    }
    return left;
}
