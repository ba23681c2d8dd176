// Records behind handles, allocated in fixed chunks and never freed, so that
// any handle can be checked by address alone: a pointer names a record when
// it falls inside a chunk on a record boundary. No hashing, and the check
// costs the same for ten vessels as for ten thousand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qxhost {
namespace detail {

template <typename T>
class RecordArena {
public:
    T* make() {
        if (chunks_.empty() || used_ == kChunk) {
            T* chunk = new T[kChunk];
            chunks_.push_back(chunk);
            const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(chunk);
            auto at = std::lower_bound(byAddress_.begin(), byAddress_.end(), std::make_pair(start, chunk));
            byAddress_.insert(at, std::make_pair(start, chunk));
            used_ = 0;
        }
        return &chunks_.back()[used_++];
    }

    // The record at p, or null when p is no record's address.
    T* find(const void* p) const {
        const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
        auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), a,
                                   [](std::uintptr_t x, const std::pair<std::uintptr_t, T*>& c) { return x < c.first; });
        if (it == byAddress_.begin()) return nullptr;
        --it;
        const std::uintptr_t offset = a - it->first;
        if (offset >= kChunk * sizeof(T) || offset % sizeof(T) != 0) return nullptr;
        return it->second + offset / sizeof(T);
    }

private:
    static constexpr std::size_t kChunk = 256;
    std::vector<T*> chunks_;                               // in allocation order
    std::vector<std::pair<std::uintptr_t, T*>> byAddress_;  // sorted by start address
    std::size_t used_ = 0;                                 // records made in the last chunk
};

}  // namespace detail
}  // namespace qxhost
