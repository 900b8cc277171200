/*
 * Builds small BMP files in memory, writes them to a temporary folder and checks what carica_bmp
 * makes of them: pixel order, bytes per pixel, and the text thrown for a file or buffer it
 * refuses. crea_bmp gives a regular file, and the refusal test overwrites some header bytes to
 * spoil it. carica loads without a caller's buffer, while lancio turns a thrown text into a string
 * to compare. File names are relative, so each test keeps a cartella_temporanea in scope.
 */
#include "cartella_temporanea.h"

#include "KQ_CaricatoreBMP.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// An uncompressed BMP: pixel rows given top-down (file bytes of each pixel, blue first), stored bottom-up
// with rows padded to four bytes.
std::string crea_bmp(int w, int h, int bit, const std::vector<std::vector<uint8_t>>& righe)
{
    int byte = bit / 8;
    // Rounds the row up to a multiple of four: 3 pixels of 24 bits are 9 bytes, and (9 + 3) & ~3 =
    // 12.
    int riga = (w * byte + 3) & ~3;
    // Headers take 14 + 40 bytes; an 8-bit file also has a palette of 256 entries of 4 bytes, left
    // at zero here.
    int inizio = 54 + (bit == 8 ? 1024 : 0);
    std::string b(inizio + riga * h, '\0');
    // Writes the low n bytes of v little-endian, as BMP fields are stored; b must already have its
    // full size.
    auto metti = [&b](int p, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    metti(2, b.size(), 4);
    metti(10, inizio, 4);
    metti(14, 40, 4);
    metti(18, w, 4);
    metti(22, h, 4);
    metti(26, 1, 2);
    metti(28, bit, 2);
    // Row r lands in slot h - 1 - r, so the first row given is the last in the file. An empty row
    // leaves zeros, but righe still needs h entries.
    for (int r = 0; r < h; ++r)
        for (size_t i = 0; i < righe[r].size(); ++i)
            b[inizio + (h - 1 - r) * riga + i] = static_cast<char>(righe[r][i]);
    return b;
}

struct risultato {
    std::vector<uint8_t> pixel;
    int w, h, byte;
};
risultato carica(const char* nome, int byte_richiesti)
{
    int w = 0, h = 0, byte = byte_richiesti;
    // byte goes in as the request and comes back as what was delivered, so the copy below must use
    // the updated values. The unique_ptr releases the returned array with delete[].
    std::unique_ptr<unsigned char[]> p(carica_bmp(nome, nullptr, w, h, byte));
    return {std::vector<uint8_t>(p.get(), p.get() + w * h * byte), w, h, byte};
}

// Only a const char* is caught; another exception type passes through to the test. No throw gives
// an empty string, which matches none of the expected texts.
std::string lancio(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* t) {
        return t;
    }
    return "";
}
}  // namespace

TEST(Bmp, RowsComeTopDownInRedGreenBlueOrder)
{
    cartella_temporanea c;
    // 4 x 2, 24 bit: top row pixels 1..4, bottom row 5..8, each as (blue, green, red) = (n, 10n, 100+n).
    std::vector<std::vector<uint8_t>> righe(2);
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 4; ++x) {
            uint8_t n = static_cast<uint8_t>(1 + r * 4 + x);
            righe[r].insert(righe[r].end(), {n, uint8_t(10 * n), uint8_t(100 + n)});
        }
    cartella_temporanea::scrivi("a.bmp", crea_bmp(4, 2, 24, righe));
    risultato r = carica("a.bmp", 3);
    ASSERT_EQ(r.pixel.size(), 24u);
    EXPECT_EQ(r.w, 4);
    EXPECT_EQ(r.h, 2);
    for (int i = 0; i < 8; ++i) {
        uint8_t n = static_cast<uint8_t>(i + 1);
        EXPECT_EQ(r.pixel[i * 3 + 0], 100 + n);
        EXPECT_EQ(r.pixel[i * 3 + 1], 10 * n);
        EXPECT_EQ(r.pixel[i * 3 + 2], n);
    }
    // 3 x 1: a row of 9 bytes padded to 12.
    cartella_temporanea::scrivi("b.bmp", crea_bmp(3, 1, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
    EXPECT_EQ(carica("b.bmp", 3).pixel, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST(Bmp, RequestedBytesPerPixelWidenOrFollowTheFile)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("g.bmp", crea_bmp(2, 1, 8, {{7, 9}}));
    risultato due = carica("g.bmp", 2);
    EXPECT_EQ(due.byte, 2);
    EXPECT_EQ(due.pixel, (std::vector<uint8_t>{7, 255, 9, 255}));
    risultato uno = carica("g.bmp", 1);
    EXPECT_EQ(uno.pixel, (std::vector<uint8_t>{7, 9}));
    cartella_temporanea::scrivi("q.bmp", crea_bmp(1, 1, 32, {{1, 2, 3, 4}}));
    // Three bytes are asked of a 32-bit file, yet four come back: blue and red swap and the fourth
    // byte keeps its place.
    risultato quattro = carica("q.bmp", 3);
    EXPECT_EQ(quattro.byte, 4);
    EXPECT_EQ(quattro.pixel, (std::vector<uint8_t>{3, 2, 1, 4}));
}

TEST(Bmp, BadFilesAndSmallBuffersAreRefusedWithTheirText)
{
    cartella_temporanea c;
    cartella_temporanea::scrivi("sedici.bmp", crea_bmp(2, 2, 16, {{0, 0, 0, 0}, {0, 0, 0, 0}}));
    cartella_temporanea::scrivi("testo.bmp", "questo non e' un bitmap, solo testo qualunque");
    std::string grande = crea_bmp(100, 100, 8, std::vector<std::vector<uint8_t>>(100));
    cartella_temporanea::scrivi("grande.bmp", grande);
    std::string troncato = crea_bmp(4, 4, 24, std::vector<std::vector<uint8_t>>(4));
    troncato[18] = troncato[19] = static_cast<char>(0xFF);  // claims 65535 pixels per row
    cartella_temporanea::scrivi("troncato.bmp", troncato);
    cartella_temporanea::scrivi("corto.bmp", "BM");
    // Corrupt dimensions: none of them may allocate or write past what the file holds.
    cartella_temporanea::scrivi("largo_zero.bmp", crea_bmp(0, 4, 24, std::vector<std::vector<uint8_t>>(4)));
    cartella_temporanea::scrivi("alto_zero.bmp", crea_bmp(4, 0, 24, {}));
    std::string dall_alto = crea_bmp(2, 2, 24, std::vector<std::vector<uint8_t>>(2));
    for (int i = 22; i < 26; ++i)
        dall_alto[i] = static_cast<char>(0xFF);  // height -1 in 32 bits: a top-down file
    cartella_temporanea::scrivi("dall_alto.bmp", dall_alto);
    std::string oltre = crea_bmp(2, 2, 24, std::vector<std::vector<uint8_t>>(2));
    oltre[10] = oltre[11] = static_cast<char>(0xFF);  // pixel data begin far past the end
    cartella_temporanea::scrivi("oltre.bmp", oltre);
    std::string enorme = crea_bmp(1, 1, 32, {{1, 2, 3, 4}});
    // The true size, 17179344900 bytes, does not fit in 32 bits: wrapped to a signed int it is
    // -524284, which would pass a simple "too big" comparison.
    for (int i : {18, 19, 22, 23})
        enorme[i] = static_cast<char>(0xFF);  // 65535 x 65535 x 4 bytes claimed by a 58-byte file
    cartella_temporanea::scrivi("enorme.bmp", enorme);

    struct caso {
        const char* nome;
        int w, h, byte;  // the caller's buffer, or 0 x 0 for none
        const char* errore;
    };
    const caso casi[] = {
        {"sedici.bmp", 0, 0, 3, "File Bitmap non 8/24/32bit"},
        {"testo.bmp", 0, 0, 3, "File non Bitmap"},
        {"manca.bmp", 0, 0, 3, "manca.bmp"},
        // 100 x 100 at 1 byte fits 50 x 50 x 4 bytes, but asked as 4 bytes it needs 40000.
        {"grande.bmp", 50, 50, 4, "Ram allocata troppo poca per Bitmap"},
        {"grande.bmp", 99, 100, 1, "Ram allocata troppo poca per Bitmap"},
        {"troncato.bmp", 0, 0, 3, "File Bitmap danneggiato"},
        {"corto.bmp", 0, 0, 3, "File Bitmap danneggiato"},
        {"largo_zero.bmp", 0, 0, 3, "File Bitmap danneggiato"},
        {"alto_zero.bmp", 0, 0, 3, "File Bitmap danneggiato"},
        {"dall_alto.bmp", 0, 0, 3, "File Bitmap danneggiato"},
        {"oltre.bmp", 0, 0, 3, "File Bitmap danneggiato"},
        {"oltre.bmp", 2, 2, 3, "File Bitmap danneggiato"},
        {"enorme.bmp", 0, 0, 4, "File Bitmap danneggiato"},
        {"enorme.bmp", 1, 1, 4, "File Bitmap danneggiato"},
    };
    for (const caso& k : casi) {
        SCOPED_TRACE(k.nome);
        // The extra byte keeps the vector non-empty for the 0 x 0 cases, which pass a null buffer
        // anyway.
        std::vector<unsigned char> memoria(static_cast<size_t>(k.w) * k.h * k.byte + 1);
        int w = k.w, h = k.h, byte = k.byte;
        unsigned char* buffer = k.w > 0 ? memoria.data() : nullptr;
        EXPECT_EQ(lancio([&] { carica_bmp(k.nome, buffer, w, h, byte); }), k.errore);
        // rfind with position 0 can match only at the start, so this is a prefix test: the refusal
        // must also be the last line logged.
        EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind(std::string("Exception! ") + k.errore + " 0 ", 0), 0u);
    }
    // A buffer of the exact size is enough.
    std::vector<unsigned char> esatto(100 * 100);
    int w = 100, h = 100, byte = 1;
    EXPECT_EQ(carica_bmp("grande.bmp", esatto.data(), w, h, byte), esatto.data());
}
