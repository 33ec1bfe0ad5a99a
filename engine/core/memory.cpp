/*
 * Sends every global new and delete, and the MemPool allocation calls, through one front that
 * first offers each request to the active MemPoolManager and otherwise uses malloc and free. A
 * manager keeps pools of fixed-size blocks, each pool one malloc'd region whose free blocks are
 * chained through their own first bytes. The pools sit in a list sorted by ascending block size,
 * changed and searched under one mutex. Constructing a manager makes it the active one, and its
 * destructor stands it down again. Memory::GetUsed reports the heap bytes in use.
 */
#include "engine/core/memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of its allocations (g++ ships no header that
// declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Voke {

namespace {

// The manager the allocation front offers requests to; null before the
// application base creates one. Read by every allocating thread.
std::atomic<MemPoolManager*> g_activeManager{nullptr};

void* PoolAlloc(std::size_t size)
{
    MemPoolManager* manager = g_activeManager.load(std::memory_order_acquire);
    return manager ? manager->Alloc(size) : nullptr;
}

bool PoolFree(void* p)
{
    MemPoolManager* manager = g_activeManager.load(std::memory_order_acquire);
    return manager && manager->Free(p);
}

void* FrontAlloc(std::size_t size)
{
    // A null from the pools, whether there is no manager, no pool fits, or the fitting pool is
    // empty, falls through to malloc.
    if (void* p = PoolAlloc(size)) return p;
    return std::malloc(size);
}

void FrontFree(void* p)
{
    // PoolFree is false for any pointer outside every pool's region, which therefore must have
    // come from malloc.
    if (!p || PoolFree(p)) return;
    std::free(p);
}

}  // namespace

uint32_t MemPool::GetUsedBlocks() const { return usedBlocks; }

MemPoolManager::MemPoolManager() { g_activeManager.store(this, std::memory_order_release); }

MemPoolManager::~MemPoolManager()
{
    MemPoolManager* self = this;
    // Clears the active slot only while it still names this manager, so a manager constructed
    // later stays active.
    g_activeManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    for (MemPool* pool = m_firstPool.load(); pool;) {
        MemPool* next = pool->next;
        std::free(pool->region);
        pool->~MemPool();
        std::free(pool);
        pool = next;
    }
}

MemPoolManager* MemPoolManager::Active() { return g_activeManager.load(std::memory_order_acquire); }

bool MemPoolManager::AddPool(uint32_t size, uint32_t count)
{
    // The size limit keeps size + 3 from wrapping. Rounding then gives a multiple of 4: a size of
    // 10 becomes 12.
    if (size == 0 || count == 0 || size > UINT32_MAX - 3) return false;
    uint32_t blockSize = (size + 3) & ~3u;
    uint64_t regionSize = static_cast<uint64_t>(blockSize) * count;
    if (regionSize > UINT32_MAX) return false;

    // The record is placed in malloc'd memory rather than made by operator new, which here would
    // pass through this same front.
    void* record = std::malloc(sizeof(MemPool));
    if (!record) return false;
    auto* region = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(regionSize)));
    if (!region) {
        std::free(record);
        return false;
    }
    MemPool* pool = new (record) MemPool;
    pool->blockSize = blockSize;
    pool->blockCount = count;
    pool->regionSize = static_cast<uint32_t>(regionSize);
    pool->region = region;
    // Thread the free list through the blocks in address order.
    for (uint32_t i = 0; i < count; ++i) {
        void* next = i + 1 < count ? region + static_cast<std::size_t>(i + 1) * blockSize : nullptr;
        std::memcpy(region + static_cast<std::size_t>(i) * blockSize, &next, sizeof next);
    }
    pool->freeList = region;

    std::lock_guard<std::mutex> guard(m_mutex);
    MemPool* first = m_firstPool.load(std::memory_order_relaxed);
    // The list stays sorted by ascending block size. A pool whose size equals an existing one goes
    // after it.
    if (!first || blockSize < first->blockSize) {
        pool->next = first;
        m_firstPool.store(pool, std::memory_order_release);
        return true;
    }
    MemPool* after = first;
    while (after->next && after->next->blockSize <= blockSize) after = after->next;
    pool->next = after->next;
    after->next = pool;
    return true;
}

void* MemPoolManager::Alloc(std::size_t size)
{
    // With no pools this returns before taking the mutex.
    if (!m_firstPool.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard<std::mutex> guard(m_mutex);
    MemPool* pool = m_firstPool.load(std::memory_order_relaxed);
    while (pool && pool->blockSize <= size) pool = pool->next;
    // Takes the first pool whose block size is strictly greater than the request. With pools of 16
    // and 32, a 16-byte request gets a 32-byte block. When that pool is empty, no larger pool is
    // tried.
    if (!pool || !pool->freeList) return nullptr;
    void* block = pool->freeList;
    // Pops the head block: its first bytes hold the next free block's address.
    std::memcpy(&pool->freeList, block, sizeof(void*));
    ++pool->usedBlocks;
    return block;
}

MemPool* MemPoolManager::FindPool(const void* p) const
{
    if (!m_firstPool.load(std::memory_order_acquire)) return nullptr;
    std::lock_guard<std::mutex> guard(m_mutex);
    return FindPoolLocked(p);
}

uint32_t MemPoolManager::BlockSizeOf(const void* p) const
{
    MemPool* pool = FindPool(p);
    return pool ? pool->blockSize : 0;
}

MemPool* MemPoolManager::FindPoolLocked(const void* p) const
{
    auto address = reinterpret_cast<uintptr_t>(p);
    for (MemPool* pool = m_firstPool.load(std::memory_order_relaxed); pool; pool = pool->next) {
        auto start = reinterpret_cast<uintptr_t>(pool->region);
        // Matches any address from the region's start up to the start of its last block.
        if (address >= start && address <= start + pool->regionSize - pool->blockSize) return pool;
    }
    return nullptr;
}

bool MemPoolManager::Free(void* p)
{
    if (!m_firstPool.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> guard(m_mutex);
    MemPool* pool = FindPoolLocked(p);
    if (!pool) return false;
    // Pushes the block back on the free list, storing the old head in its first bytes.
    std::memcpy(p, &pool->freeList, sizeof(void*));
    pool->freeList = p;
    --pool->usedBlocks;
    return true;
}

void* MemPool::Malloc(std::size_t size) { return FrontAlloc(size); }

void* MemPool::Calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    std::size_t total = count * size;
    void* p = FrontAlloc(total);
    if (p) std::memset(p, 0, total);
    return p;
}

void* MemPool::Realloc(void* p, std::size_t size)
{
    if (!p) return FrontAlloc(size);
    MemPoolManager* manager = g_activeManager.load(std::memory_order_acquire);
    if (manager) {
        if (uint32_t blockSize = manager->BlockSizeOf(p)) {
            // A pool block already big enough is kept as it is.
            if (size <= blockSize) return p;
            void* bigger = FrontAlloc(size);
            if (!bigger) return nullptr;
            // The caller's old size is unknown, so the whole block is copied.
            std::memcpy(bigger, p, blockSize);
            manager->Free(p);
            return bigger;
        }
    }
    // Reached for pointers that no pool owns, which came from malloc.
    return std::realloc(p, size);
}

void MemPool::Free(void* p) { FrontFree(p); }

namespace Memory {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's allocator serves every allocation and keeps no malloc
// statistics; it counts its own.
std::size_t GetUsed() { return __sanitizer_get_current_allocated_bytes(); }
#else
// The bytes malloc has handed out and not taken back. Pool regions count here whole, used or not.
std::size_t GetUsed() { return mallinfo2().uordblks; }
#endif

std::size_t GetVideoUsed() { return 0; }

}  // namespace Memory

}  // namespace Voke

// The global allocation operators go through the same front.

void* operator new(std::size_t size)
{
    if (void* p = Voke::MemPool::Malloc(size)) return p;
    // The throwing forms turn a null from the front into std::bad_alloc, while the nothrow forms
    // below pass the null on.
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* p = Voke::MemPool::Malloc(size)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Voke::MemPool::Malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Voke::MemPool::Malloc(size); }
void operator delete(void* p) noexcept { Voke::MemPool::Free(p); }
void operator delete[](void* p) noexcept { Voke::MemPool::Free(p); }
void operator delete(void* p, std::size_t) noexcept { Voke::MemPool::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Voke::MemPool::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Voke::MemPool::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Voke::MemPool::Free(p); }
