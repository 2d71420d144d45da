// Handles for objects that live inside one program (open files, folder
// searches, process snapshots, sounds, open databases): each kind has its own range of
// values so that CloseHandle can tell them from the device's kernel handles.
#pragma once

#include "platform/error.h"
#include "platform/types.h"

#include <map>
#include <mutex>

constexpr uintptr_t kDatabaseHandleBase = 0x30000000;
constexpr uintptr_t kFileHandleBase = 0x40000000;
constexpr uintptr_t kFindHandleBase = 0x50000000;
constexpr uintptr_t kSnapshotHandleBase = 0x60000000;
constexpr uintptr_t kSoundHandleBase = 0x70000000;
constexpr uintptr_t kLocalHandleSpan = 0x10000000;

template <typename Object> class LocalHandles {
public:
    explicit LocalHandles(uintptr_t base) : base_(base), next_(base + 4) {}

    HANDLE Add(Object object)
    {
        std::lock_guard<std::mutex> guard(lock_);
        uintptr_t value = next_;
        next_ += 4;
        objects_.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }
    // Runs use(object) under the table's lock; false for an unknown handle.
    template <typename Use> bool With(HANDLE handle, Use use)
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
        if (it == objects_.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        return use(it->second);
    }
    bool Remove(HANDLE handle)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return objects_.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
    }
    bool Owns(HANDLE handle) const
    {
        auto value = reinterpret_cast<uintptr_t>(handle);
        return value >= base_ && value < base_ + kLocalHandleSpan;
    }

private:
    uintptr_t base_;
    uintptr_t next_;
    std::mutex lock_;
    std::map<uintptr_t, Object> objects_;
};

// CloseHandle asks these first (file.cpp, process.cpp).
bool CloseLocalHandle(HANDLE handle);
bool CloseSnapshotHandle(HANDLE handle);
