/*
 * Serves equal blocks by popping the current page's free list, and takes them back by pushing onto
 * the list of the page their address falls in. A page that has run out stays current until the
 * next allocation moves it to the full ring; later frees bring it back to the open ring. Once a
 * first page exists currentPage_ stays non-null, and the linking code depends on that.
 */
#include "memory/BlockPool.h"

#include <cstddef>

#include "memory/PageSupply.h"

namespace {

using PageHeader = BlockPool::PageHeader;

void MakeRing(PageHeader* page) {
    page->previous = page;
    page->next = page;
}

void LinkAfter(PageHeader* anchor, PageHeader* page) {
    page->previous = anchor;
    page->next = anchor->next;
    // Has to come before anchor->next is overwritten, as it still reaches the old neighbour
    // through it.
    anchor->next->previous = page;
    anchor->next = page;
}

// Leaves the page's own links stale, so the caller must release the page or link it elsewhere.
void Unlink(PageHeader* page) {
    page->previous->next = page->next;
    page->next->previous = page->previous;
}

bool IsAlone(const PageHeader* page) {
    return page->next == page;
}

// A free block stores the link to the next one in its own first bytes, so the list costs no extra
// space; the link is lost once the block is handed out.
void*& NextFreeBlock(void* block) {
    return *static_cast<void**>(block);
}

}  // namespace

BlockPool::BlockPool(unsigned sizeClass)
    : currentPage_(nullptr), fullRing_(nullptr), sizeClass_(sizeClass) {
    StartOpenRing();
}

BlockPool::~BlockPool() {
    ReleaseRing(currentPage_);
    ReleaseRing(fullRing_);
}

void* BlockPool::AllocateBlock() {
    PageHeader* page = currentPage_;
    void* block = page != nullptr ? page->freeHead : nullptr;
    if (block == nullptr) {
        block = Refill();
        if (block == nullptr) {
            return nullptr;
        }
        page = currentPage_;
    }
    page->freeHead = NextFreeBlock(block);
    ++page->inUse;
    return block;
}

// The current page has run out: it moves to the full ring and the next open
// page (built now if there is none) becomes current. When no page can be
// built the rings stay exactly as they were.
void* BlockPool::Refill() {
    if (currentPage_ == nullptr) {
        return StartOpenRing();
    }
    if (IsAlone(currentPage_)) {
        PageHeader* page = BuildPage();
        if (page == nullptr) {
            return nullptr;
        }
        LinkAfter(currentPage_, page);
    }
    PageHeader* filled = currentPage_;
    // Must be read before the unlinking; the IsAlone branch made sure that this is another page.
    currentPage_ = filled->next;
    Unlink(filled);
    JoinFullRing(filled);
    return currentPage_->freeHead;
}

// The pool's first page; its construction may not have got one.
void* BlockPool::StartOpenRing() {
    PageHeader* page = BuildPage();
    if (page == nullptr) {
        return nullptr;
    }
    MakeRing(page);
    currentPage_ = page;
    return page->freeHead;
}

void BlockPool::FreeBlock(void* block) {
    PageHeader* page = PageOf(block);
    NextFreeBlock(block) = page->freeHead;
    page->freeHead = block;
    const std::uint32_t inUse = --page->inUse;
    if (inUse == 0) {
        // A count of 0 lacks kInFullRing, so the page is in the open ring. The last open page is
        // kept even when empty.
        if (!IsAlone(page)) {
            LeaveOpenRing(page);
            ReleasePage(page);
        }
    } else if (inUse == kInFullRing + ReturnThreshold(sizeClass_)) {
        // Equality is enough, because a page enters the full ring with all blocks in use and each
        // free lowers the count by one. Class 8 has (65536 - 16) / 2048 = 31 blocks and returns at
        // 31 * 3 / 4 = 23 in use.
        ReturnToOpenRing(page);
    }
}

PageHeader* BlockPool::BuildPage() {
    auto* page = static_cast<PageHeader*>(GetPage(kPageShift[sizeClass_]));
    if (page == nullptr) {
        return nullptr;
    }
    const std::uint32_t blockBytes = BlockBytes(sizeClass_);
    char* const first = reinterpret_cast<char*>(page) + kPageHeaderBytes;
    // The last block ends the list with null, which is how AllocateBlock sees that the page has
    // run out.
    char* const last = first + (BlocksPerPage(sizeClass_) - 1) * blockBytes;
    for (char* block = first; block != last; block += blockBytes) {
        NextFreeBlock(block) = block + blockBytes;
    }
    NextFreeBlock(last) = nullptr;
    page->freeHead = first;
    page->inUse = 0;
    return page;
}

void BlockPool::ReleasePage(PageHeader* page) {
    PutPage(page, kPageShift[sizeClass_]);
}

void BlockPool::ReturnToOpenRing(PageHeader* page) {
    // Drops the mark so that inUse is a plain count again and can reach 0 in FreeBlock.
    page->inUse -= kInFullRing;
    LeaveFullRing(page);
    LinkAfter(currentPage_, page);
}

void BlockPool::LeaveOpenRing(PageHeader* page) {
    if (page == currentPage_) {
        currentPage_ = page->next;
    }
    Unlink(page);
}

void BlockPool::JoinFullRing(PageHeader* page) {
    page->inUse += kInFullRing;
    if (fullRing_ == nullptr) {
        MakeRing(page);
    } else {
        LinkAfter(fullRing_, page);
    }
    fullRing_ = page;
}

void BlockPool::LeaveFullRing(PageHeader* page) {
    if (IsAlone(page)) {
        fullRing_ = nullptr;
        return;
    }
    if (page == fullRing_) {
        fullRing_ = page->next;
    }
    Unlink(page);
}

// Gives back every page of a ring, starting after its entry page and ending
// with it.
void BlockPool::ReleaseRing(PageHeader* entry) {
    if (entry == nullptr) {
        return;
    }
    PageHeader* page = entry->next;
    for (;;) {
        // Read first, because the header goes away with the page.
        PageHeader* const next = page->next;
        ReleasePage(page);
        if (page == entry) {
            return;
        }
        page = next;
    }
}

BlockPool::PageHeader* BlockPool::PageOf(void* block) const {
    // Works because pages are aligned to their own size: with shift 11 the mask is 0x7FF, and a
    // block at 0x12345678 belongs to the page at 0x12345000.
    const std::uintptr_t pageMask = (std::uintptr_t{1} << kPageShift[sizeClass_]) - 1;
    return reinterpret_cast<PageHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~pageMask);
}
