#pragma once

#include <cstdint>

// Equal blocks of one size class, carved from pages of the page supply and
// kept on per-page free lists. Pages with free blocks form the open ring,
// served from the current page; pages without form the full ring. A full
// page rejoins the open ring only once a quarter of its blocks are free, and
// an empty page goes back to the supply unless it is the last open page, so
// a pool does not flap between building and releasing pages.
//
// Not thread-safe: every user of a pool set holds its own lock.
class BlockPool {
public:
    // The header at the start of every page.
    struct PageHeader {
        PageHeader* previous;
        PageHeader* next;
        void* freeHead;
        // Blocks handed out, plus kInFullRing while in the full ring.
        std::uint32_t inUse;
    };

    static constexpr unsigned kClassCount = 9;
    static constexpr std::uint32_t kInFullRing = 0x40000000u;
    static constexpr std::uint32_t kPageHeaderBytes = 16;
    static_assert(sizeof(PageHeader) == kPageHeaderBytes, "blocks start right after the header");

    // Class i has blocks of 8 << i bytes on pages of 1 << kPageShift[i].
    static constexpr unsigned kPageShift[kClassCount] = {11, 11, 12, 13, 14, 15, 16, 16, 16};

    static constexpr std::uint32_t BlockBytes(unsigned sizeClass) { return 8u << sizeClass; }
    static constexpr std::uint32_t BlocksPerPage(unsigned sizeClass) {
        return ((1u << kPageShift[sizeClass]) - kPageHeaderBytes) / BlockBytes(sizeClass);
    }
    // Blocks in use at which a page that had been full serves requests again.
    static constexpr std::uint32_t ReturnThreshold(unsigned sizeClass) {
        return BlocksPerPage(sizeClass) * 3 / 4;
    }

    // Builds the first page at once.
    explicit BlockPool(unsigned sizeClass);

    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // The pool's operations, in table order.
    // A free block, or null when no page can be built.
    virtual void* AllocateBlock();
    virtual void FreeBlock(void* block);
    // A page whose free list runs through all its blocks, or null.
    virtual PageHeader* BuildPage();
    virtual void ReleasePage(PageHeader* page);

    // Gives every page back; blocks still in use become invalid.
    virtual ~BlockPool();

    unsigned SizeClass() const { return sizeClass_; }
    // A page of the open ring; null only until a first page could be built.
    PageHeader* CurrentPage() const { return currentPage_; }
    // One page of the full ring, or null when it is empty.
    PageHeader* FullRingEntry() const { return fullRing_; }

private:
    void* Refill();
    void* StartOpenRing();
    void ReturnToOpenRing(PageHeader* page);
    void LeaveOpenRing(PageHeader* page);
    void JoinFullRing(PageHeader* page);
    void LeaveFullRing(PageHeader* page);
    void ReleaseRing(PageHeader* entry);
    PageHeader* PageOf(void* block) const;

    PageHeader* currentPage_;
    PageHeader* fullRing_;
    const unsigned sizeClass_;
};
