// Uncompressed BMP reader.
#include "KQ_CaricatoreBMP.h"

#include "KQ_File.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {
// Callers pass literals, whose storage lasts the whole program, so the thrown pointer stays valid
// after the stack unwinds.
[[noreturn]] void rifiuta(const char* messaggio)
{
    LOG_QUV(2, messaggio, 0);
    throw messaggio;
}

// Little-endian: bytes 0x20 0x03 give 0x320, which is 800.
unsigned leggi16(const unsigned char* b, int posizione)
{
    return b[posizione] | (b[posizione + 1] << 8);
}
}  // namespace

// A null buffer makes the function allocate with new[], and the caller then owns the result;
// otherwise the caller's own pointer comes back. The local file object closes the stream on a
// throw too.
unsigned char* carica_bmp(const char* percorso, unsigned char* buffer, int& larghezza, int& altezza,
                          int& byte_pixel)
{
    file f(percorso, file_lettura_binaria);
    unsigned char testa[30] = {};
    size_t letti = std::fread(testa, 1, sizeof testa, f.flusso);
    if (letti < 2 || testa[0] != 'B' || testa[1] != 'M')
        rifiuta("File non Bitmap");
    if (letti < sizeof testa)
        rifiuta("File Bitmap danneggiato");

    const int w = static_cast<int>(leggi16(testa, 18));
    const int h = static_cast<int>(leggi16(testa, 22));
    int byte_file;
    switch (testa[28]) {
    case 32: byte_file = 4; break;
    case 24: byte_file = 3; break;
    case 8: byte_file = 1; break;
    default: rifiuta("File Bitmap non 8/24/32bit");
    }
    const long inizio_dati = static_cast<long>(leggi16(testa, 10));
    // Rows in the file are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, rounded
    // up to 16.
    const size_t byte_riga_file = (static_cast<size_t>(w) * byte_file + 3) & ~size_t(3);

    // Dimensions the file cannot hold are corrupt: refuse them before allocating or writing anything.
    std::fseek(f.flusso, 0, SEEK_END);
    const long lunghezza_file = std::ftell(f.flusso);
    if (w == 0 || h == 0 || lunghezza_file < 0 ||
        static_cast<uint64_t>(lunghezza_file) < static_cast<uint64_t>(inizio_dati) + byte_riga_file * h)
        rifiuta("File Bitmap danneggiato");

    // Pixels are widened on request but never narrowed: a 3-byte file with byte_pixel 4 gives 4, a
    // 4-byte file with byte_pixel 3 stays 4.
    const int byte_uscita = byte_pixel > byte_file ? byte_pixel : byte_file;
    const size_t dimensione_uscita = static_cast<size_t>(w) * h * byte_uscita;
    if (buffer != nullptr) {
        // The caller's buffer must hold the pixels at the width they are written with.
        size_t dimensione_data = larghezza > 0 && altezza > 0 && byte_pixel > 0
                                     ? static_cast<size_t>(larghezza) * altezza * byte_pixel
                                     : 0;
        if (dimensione_data < dimensione_uscita)
            rifiuta("Ram allocata troppo poca per Bitmap");
    } else {
        buffer = new (std::nothrow) unsigned char[dimensione_uscita];
        if (buffer == nullptr)
            rifiuta("File Bitmap danneggiato");
        // Bytes the file does not supply keep this 255, so a 24-bit image widened to 4 bytes comes
        // out with full alpha.
        std::memset(buffer, 255, dimensione_uscita);
    }
    // Not earlier: until the size check above these three describe the caller's buffer.
    larghezza = w;
    altezza = h;
    byte_pixel = byte_uscita;

    std::vector<unsigned char> riga(byte_riga_file);
    std::fseek(f.flusso, inizio_dati, SEEK_SET);
    for (int r = 0; r < h; ++r) {
        if (std::fread(riga.data(), 1, byte_riga_file, f.flusso) != byte_riga_file)
            break;  // cannot happen after the length check; the fill stays
        // Rows are stored bottom up: with h = 3 the first one read lands in row 2.
        unsigned char* d = buffer + static_cast<size_t>(h - 1 - r) * w * byte_uscita;
        if (byte_uscita == byte_file) {
            std::memcpy(d, riga.data(), static_cast<size_t>(w) * byte_file);
        } else {
            for (int x = 0; x < w; ++x)
                std::memcpy(d + static_cast<size_t>(x) * byte_uscita, &riga[static_cast<size_t>(x) * byte_file],
                            byte_file);
        }
    }
    if (byte_uscita >= 3) {
        // Blue, green, red become red, green, blue; a fourth byte stays put.
        for (size_t p = 0; p < dimensione_uscita; p += byte_uscita) {
            unsigned char t = buffer[p];
            buffer[p] = buffer[p + 2];
            buffer[p + 2] = t;
        }
    }
    return buffer;
}
