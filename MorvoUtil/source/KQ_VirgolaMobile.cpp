/*
 * Sets and tests the flush-to-zero bits in the calling thread's own control register on x86 and
 * 64-bit ARM; elsewhere setting does nothing and the test answers false.
 */
#include "KQ_VirgolaMobile.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

void imposta_virgola_mobile()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() | 0x8040);  // FTZ | DAZ
#elif defined(__aarch64__)
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    fpcr |= uint64_t(1) << 24;  // FZ
    __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
}

bool virgola_mobile_impostata()
{
#if defined(__x86_64__) || defined(__i386__)
    // Both bits must be set: 0x8000 alone gives false.
    return (_mm_getcsr() & 0x8040) == 0x8040;
#elif defined(__aarch64__)
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    return (fpcr & (uint64_t(1) << 24)) != 0;
#else
    return false;
#endif
}
