#include "util/RecordArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PLAYER_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYER_ARENA_ASAN 1
#endif
#endif

#if defined(PLAYER_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#define PLAYER_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PLAYER_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PLAYER_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define PLAYER_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace player {

// Each object is preceded by a pointer to its block. A block's count is the objects in it not yet given
// back, plus kHeld while the arena still makes objects in it: the arena counts what it makes without
// atomics and settles the difference once, when it moves on.
struct RecordArena::Block {
    std::atomic<size_t> live;
    size_t size;
};

namespace {

constexpr size_t kHeld = size_t{1} << 62;
constexpr size_t kGranule = 8;   // objects start and end on 8-byte bounds (the sanitizer's granule)
constexpr size_t kHeader = 64;   // the block's own fields, keeping objects after it cache-aligned
constexpr size_t kLink = sizeof(void*);

char* AlignUp(char* p, size_t alignment) {
    auto v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((v + alignment - 1) & ~(uintptr_t{alignment} - 1));
}

void FreeBlock(void* block, size_t size) {
    PLAYER_ARENA_UNPOISON(block, size);
    std::free(block);
}

}  // namespace

RecordArena::~RecordArena() { Retire(); }

void RecordArena::Retire() {
    if (!block_) return;
    Block* block = block_;
    block_ = nullptr;
    next_ = end_ = nullptr;
    size_t settle = kHeld - made_;
    made_ = 0;
    if (block->live.fetch_sub(settle, std::memory_order_acq_rel) == settle) FreeBlock(block, block->size);
}

void* RecordArena::Allocate(size_t bytes, size_t alignment) {
    alignment = std::max(alignment, kGranule);
    if (alignment > kHeader || bytes > kMaxBlock / 4) {
        // Alone in a block of its own, which goes when it does.
        if (bytes > SIZE_MAX - 2 * kHeader - alignment) throw std::bad_alloc();
        size_t size = (kHeader + kLink + alignment + bytes + kHeader - 1) / kHeader * kHeader;
        void* raw = std::aligned_alloc(kHeader, size);
        if (!raw) throw std::bad_alloc();
        auto* block = new (raw) Block{{1}, size};
        char* p = AlignUp(static_cast<char*>(raw) + kHeader + kLink, alignment);
        *reinterpret_cast<Block**>(p - kLink) = block;
        return p;
    }
    bytes = (bytes + kGranule - 1) & ~(kGranule - 1);
    char* p = block_ ? AlignUp(next_ + kLink, alignment) : nullptr;
    if (!p || p + bytes > end_) {
        Retire();
        size_t size = blockSize_;
        void* raw = std::aligned_alloc(kHeader, size);
        if (!raw) throw std::bad_alloc();
        blockSize_ = std::min(blockSize_ * 2, kMaxBlock);
        block_ = new (raw) Block{{kHeld}, size};
        next_ = static_cast<char*>(raw) + kHeader;
        end_ = static_cast<char*>(raw) + size;
        PLAYER_ARENA_POISON(next_, static_cast<size_t>(end_ - next_));
        p = AlignUp(next_ + kLink, alignment);
    }
    PLAYER_ARENA_UNPOISON(p - kLink, kLink + bytes);
    *reinterpret_cast<Block**>(p - kLink) = block_;
    // The link is the arena's, not the object's: only Release reads it.
    PLAYER_ARENA_POISON(p - kLink, kLink);
    next_ = p + bytes;
    ++made_;
    return p;
}

void RecordArena::Release(void* p, size_t bytes) {
    char* at = static_cast<char*>(p);
    PLAYER_ARENA_UNPOISON(at - kLink, kLink);
    Block* block = *reinterpret_cast<Block**>(at - kLink);
    PLAYER_ARENA_POISON(at - kLink, kLink + ((bytes + kGranule - 1) & ~(kGranule - 1)));
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeBlock(block, block->size);
}

}  // namespace player
