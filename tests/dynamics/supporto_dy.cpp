// The program runs with flush-to-zero and denormals-are-zero; the tests do too.
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
namespace {
struct modo_virgola_mobile {
    modo_virgola_mobile() { _mm_setcsr(_mm_getcsr() | 0x8040); }
} modo;
}  // namespace
#endif
