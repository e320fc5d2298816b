#pragma once

// Blocks that the records of one read are made in, each record with its shared count beside it
// (`std::allocate_shared` with a RecordArenaAllocator), so a file of thousands of records takes a few
// dozen heap blocks instead of one each, and freeing the tree frees blocks rather than records.
//
// A block is freed when the last record in it goes (and the arena has moved past it), on whatever thread
// that happens: a record that outlives the rest of its file keeps only its own block (at most kMaxBlock
// bytes), never the whole read's. Blocks start small and grow, so a file of a few records keeps a few
// kilobytes. The arena itself is used by one thread at a time, for the length of one read.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace player {

class RecordArena {
public:
    static constexpr size_t kFirstBlock = size_t{4} << 10;
    static constexpr size_t kMaxBlock = size_t{64} << 10;

    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena();

    // Memory for one object, or throws std::bad_alloc.
    void* Allocate(size_t bytes, size_t alignment);
    // Gives back what Allocate gave (from any thread, after the arena is gone too).
    static void Release(void* p, size_t bytes);

private:
    struct Block;
    void Retire();

    Block* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t made_ = 0;                // objects made in the current block
    size_t blockSize_ = kFirstBlock;  // of the next block
};

// The allocator of records made in an arena. A copy kept with a record only frees: it never asks the
// arena, which may be gone by then.
template <class T>
class RecordArenaAllocator {
public:
    using value_type = T;

    explicit RecordArenaAllocator(RecordArena& arena) : arena_(&arena) {}
    template <class U>
    RecordArenaAllocator(const RecordArenaAllocator<U>& other) : arena_(other.arena_) {}

    T* allocate(size_t n) { return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) { RecordArena::Release(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecordArenaAllocator<U>& other) const {
        return arena_ == other.arena_;
    }

private:
    template <class U>
    friend class RecordArenaAllocator;
    RecordArena* arena_;
};

}  // namespace player
