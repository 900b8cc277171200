// Replaces the global operator new and delete of the test program with ones that count per thread and
// take their memory from malloc, so the sanitizers still watch every block.
#include "conta_allocazioni.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// The counters belong to the thread, so a block taken on one thread and deleted on another raises
// the first balance and lowers the second.
thread_local int64_t allocazioni = 0;
thread_local int64_t liberazioni = 0;
thread_local int64_t byte = 0;

void libera(void* p) noexcept
{
    if (p != nullptr) {
        ++liberazioni;
        // The size must be read before free(), while the block still exists. It is the same
        // measure that the allocating side adds, so the two cancel out.
        byte -= static_cast<int64_t>(malloc_usable_size(p));
    }
    std::free(p);
}

void* prendi(std::size_t n)
{
    ++allocazioni;
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a valid pointer for size 0.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    byte += static_cast<int64_t>(malloc_usable_size(p));
    return p;
}

void* prendi_allineato(std::size_t n, std::align_val_t a)
{
    ++allocazioni;
    std::size_t allineamento = static_cast<std::size_t>(a);
    // posix_memalign refuses an alignment smaller than a pointer, so a request for 4 is raised to
    // sizeof(void*).
    if (allineamento < sizeof(void*))
        allineamento = sizeof(void*);
    void* p = nullptr;
    if (posix_memalign(&p, allineamento, n ? n : 1) != 0)
        throw std::bad_alloc();
    byte += static_cast<int64_t>(malloc_usable_size(p));
    return p;
}

}  // namespace

// Keeping the count at construction instead of resetting it lets several counters live at once,
// one inside another.
conta_allocazioni::conta_allocazioni() : inizio_(allocazioni) {}

int64_t conta_allocazioni::numero() const { return allocazioni - inizio_; }

int64_t conta_allocazioni::vive() { return allocazioni - liberazioni; }

int64_t conta_allocazioni::byte_vivi() { return byte; }

void* operator new(std::size_t n) { return prendi(n); }
void* operator new[](std::size_t n) { return prendi(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    // The nothrow form reports failure as null; an exception leaving a noexcept function would end
    // the program.
    try {
        return prendi(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return prendi(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return prendi_allineato(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return prendi_allineato(n, a); }

// Every form can end in the same free(), which takes blocks from malloc and from posix_memalign
// alike and needs neither size nor alignment.
void operator delete(void* p) noexcept { libera(p); }
void operator delete[](void* p) noexcept { libera(p); }
void operator delete(void* p, std::size_t) noexcept { libera(p); }
void operator delete[](void* p, std::size_t) noexcept { libera(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { libera(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { libera(p); }
void operator delete(void* p, std::align_val_t) noexcept { libera(p); }
void operator delete[](void* p, std::align_val_t) noexcept { libera(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { libera(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { libera(p); }
