/*
 * Builds and parses the fixed-size header of a texture and scrambles or restores pixel bytes in
 * place. The header is either text, marked T, or binary, marked B. Header and pixel functions do
 * not call each other: the reader returns the variant letter, and the caller has to unscramble the
 * pixels itself.
 */
#include "Kr8_Texture2d.h"

#include <cstdio>
#include <cstring>

namespace {

// Key of the scrambled variant: any fixed values, the same for the reader and the writer.
const unsigned char chiave_primo = 0x5A;
const unsigned char chiave_tabella[5] = {0x3C, 0xA7, 0x19, 0xE2, 0x6B};

// Index 1 has a value of its own; the others repeat every five bytes, so 6 uses table entry 1.
unsigned char chiave(long j)
{
    return j == 1 ? chiave_primo : chiave_tabella[j % 5];
}

}  // namespace

void scrambla_pixel(unsigned char* pixel, long n)
{
    // Backwards, so that every byte is combined with the plain value before it.
    for (long j = n - 1; j >= 1; --j)
        pixel[j] = static_cast<unsigned char>(pixel[j] + pixel[j - 1] + chiave(j));
}

// Runs forwards because each step needs the previous byte already restored. Byte 0 is stored
// plain, and sums wrap at 256 in both directions.
void sscrambla_pixel(unsigned char* pixel, long n)
{
    for (long j = 1; j < n; ++j)
        pixel[j] = static_cast<unsigned char>(pixel[j] - chiave(j) - pixel[j - 1]);
}

void scrivi_intestazione_kr8t(unsigned char* intestazione, bool scramblata, int larghezza, int altezza,
                              int componenti)
{
    std::memset(intestazione, 0, dimensione_intestazione_kr8t);
    if (scramblata) {
        std::memcpy(intestazione, "Kr8B", 4);
        // Sizes are stored high byte first: 300 becomes 1 and 44.
        intestazione[6] = static_cast<unsigned char>(larghezza >> 8);
        intestazione[7] = static_cast<unsigned char>(larghezza);
        intestazione[10] = static_cast<unsigned char>(altezza >> 8);
        intestazione[11] = static_cast<unsigned char>(altezza);
        intestazione[16] = static_cast<unsigned char>(componenti);
    } else {
        char testo[dimensione_intestazione_kr8t + 1];
        std::snprintf(testo, sizeof testo, "Kr8T\n%4d %4d %1d\n", larghezza, altezza, componenti);
        std::memcpy(intestazione, testo, dimensione_intestazione_kr8t);
    }
}

bool leggi_intestazione_kr8t(const unsigned char* intestazione, int& larghezza, int& altezza, int& componenti,
                             char& variante)
{
    if (std::memcmp(intestazione, "Kr8", 3) != 0)
        return false;
    variante = static_cast<char>(intestazione[3]);
    if (variante == 'T') {
        char testo[dimensione_intestazione_kr8t + 1];
        std::memcpy(testo, intestazione, dimensione_intestazione_kr8t);
        // The header bytes carry no terminator, which sscanf needs.
        testo[dimensione_intestazione_kr8t] = '\0';
        if (std::sscanf(testo + 4, "%d %d %d", &larghezza, &altezza, &componenti) != 3)
            return false;
    } else if (variante == 'B') {
        larghezza = (intestazione[6] << 8) | intestazione[7];
        altezza = (intestazione[10] << 8) | intestazione[11];
        componenti = intestazione[16];
    } else {
        return false;
    }
    // Checks both variants; on false the output arguments may already have been changed.
    return larghezza >= 1 && larghezza <= 65535 && altezza >= 1 && altezza <= 65535 && componenti >= 1 &&
           componenti <= 4;
}
