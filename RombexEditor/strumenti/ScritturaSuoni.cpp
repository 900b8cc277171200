/*
 * Writes sample buffers to disk in four forms: 16-bit mono AIFF, raw signed bytes, the output of
 * codifica_campione, and stereo Ogg Vorbis. The first three build the whole file in memory and
 * hand it to scrivi_byte, which creates the folders and does the write. The Vorbis path streams to
 * its own file handle instead, since pages come out as encoding proceeds. Success is reported
 * through a bool, and no state is kept between calls.
 */
#include "ScritturaSuoni.h"

#include "SoundDevice.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace strumenti_audio {

namespace {

// Shifting puts the high byte first whatever the host's byte order, as AIFF needs: 18 becomes 00
// 00 00 12.
void metti_be32(std::vector<unsigned char>& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v >> 24));
    b.push_back(static_cast<unsigned char>(v >> 16));
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

void metti_be16(std::vector<unsigned char>& b, uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}

// The terminating zero is left out, so a four-letter chunk id takes exactly four bytes.
void metti_testo(std::vector<unsigned char>& b, const char* t)
{
    b.insert(b.end(), t, t + std::strlen(t));
}

}  // namespace

// Creates each prefix that ends before a slash, parents first: "a/b/c.ogg" makes "a", then "a/b",
// and leaves the last part for the caller to open. Starting at index 1 keeps the root slash of an
// absolute path from yielding an empty name.
bool crea_cartelle(const std::string& percorso_file)
{
    for (size_t i = 1; i < percorso_file.size(); ++i) {
        if (percorso_file[i] != '/')
            continue;
        const std::string cartella = percorso_file.substr(0, i);
        struct stat st;
        if (stat(cartella.c_str(), &st) != 0 && mkdir(cartella.c_str(), 0775) != 0)
            return false;
    }
    return true;
}

bool scrivi_byte(const std::string& percorso, const std::vector<unsigned char>& byte)
{
    if (!crea_cartelle(percorso))
        return false;
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (f == nullptr)
        return false;
    // An empty vector skips fwrite and still counts as success, leaving a zero-length file.
    const bool ok = byte.empty() || std::fwrite(byte.data(), 1, byte.size(), f) == byte.size();
    // fclose comes first in the test so the handle is released even after a short write; its
    // result matters because buffered bytes may only fail at this point.
    return std::fclose(f) == 0 && ok;
}

bool scrivi_aiff(const std::string& percorso, const std::vector<int16_t>& campioni)
{
    std::vector<unsigned char> b;
    const uint32_t dati = static_cast<uint32_t>(campioni.size() * 2);
    metti_testo(b, "FORM");
    // Counts everything after this field: the form type, the COMM chunk and the SSND chunk, each
    // with its 8-byte header. Three samples give dati = 6, so 4 + 26 + 22 = 52 and a file of 60
    // bytes. Samples are two bytes wide, so dati is even and no pad byte is needed.
    metti_be32(b, 4 + (8 + 18) + (8 + 8 + dati));
    metti_testo(b, "AIFF");
    metti_testo(b, "COMM");
    metti_be32(b, 18);
    metti_be16(b, 1);                                      // channels
    metti_be32(b, static_cast<uint32_t>(campioni.size()));  // frames
    metti_be16(b, 16);                                     // bits
    // 44100 as an 80-bit extended float.
    const unsigned char frequenza[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), frequenza, frequenza + 10);
    metti_testo(b, "SSND");
    metti_be32(b, 8 + dati);
    // Offset and block size, both zero; they are the extra 8 in the SSND length.
    metti_be32(b, 0);
    metti_be32(b, 0);
    for (int16_t c : campioni)
        metti_be16(b, static_cast<uint16_t>(c));
    return scrivi_byte(percorso, b);
}

bool scrivi_grezzo(const std::string& percorso, const std::vector<int8_t>& campioni)
{
    // Conversion keeps the two's complement bit pattern, so -1 is stored as 0xFF.
    std::vector<unsigned char> b(campioni.begin(), campioni.end());
    return scrivi_byte(percorso, b);
}

bool scrivi_codificato(const std::string& percorso, const std::vector<int8_t>& campioni)
{
    // The encoder is not told the capacity, so the buffer is sized beforehand at 4 bytes plus two
    // per sample, then cut to the length it returns.
    std::vector<unsigned char> b(4 + 2 * campioni.size());
    const int n = codifica_campione(campioni.data(), static_cast<int>(campioni.size()), b.data());
    b.resize(static_cast<size_t>(n));
    return scrivi_byte(percorso, b);
}

// Takes interleaved left/right floats at 44100 Hz; an odd trailing value is dropped by the
// division into frames.
bool scrivi_ogg(const std::string& percorso, const std::vector<float>& stereo, float qualita)
{
    if (!crea_cartelle(percorso))
        return false;
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (f == nullptr)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, 44100, qualita) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x51757631);
    ogg_packet intestazione, commento, codici;
    vorbis_analysis_headerout(&vd, &vc, &intestazione, &commento, &codici);
    ogg_stream_packetin(&os, &intestazione);
    ogg_stream_packetin(&os, &commento);
    ogg_stream_packetin(&os, &codici);
    bool ok = true;
    ogg_page pagina;
    // After the first failed write ok stays false and later writes are skipped, but encoding runs
    // on so that the cleanup at the end is still reached.
    auto scrivi_pagina = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, static_cast<size_t>(p.header_len), f) == static_cast<size_t>(p.header_len);
        ok = ok && std::fwrite(p.body, 1, static_cast<size_t>(p.body_len), f) == static_cast<size_t>(p.body_len);
    };
    // Flushing forces the three header packets out now, because Vorbis audio must begin on a fresh
    // page.
    while (ogg_stream_flush(&os, &pagina) != 0)
        scrivi_pagina(pagina);

    const size_t frame = stereo.size() / 2;
    size_t fatto = 0;
    bool fine = false;
    while (!fine) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0, which tells the encoder
        // the input has ended. Empty input goes straight to that pass.
        const size_t blocco = std::min<size_t>(1024, frame - fatto);
        if (blocco == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(blocco));
            for (size_t i = 0; i < blocco; ++i) {
                buffer[0][i] = stereo[2 * (fatto + i)];
                buffer[1][i] = stereo[2 * (fatto + i) + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(blocco));
            fatto += blocco;
        }
        // One submission may complete no block or several, so blocks, packets and pages are each
        // drained until none is ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet pacchetto;
            while (vorbis_bitrate_flushpacket(&vd, &pacchetto) == 1) {
                ogg_stream_packetin(&os, &pacchetto);
                while (ogg_stream_pageout(&os, &pagina) != 0) {
                    scrivi_pagina(pagina);
                    if (ogg_page_eos(&pagina))
                        fine = true;
                }
            }
        }
        if (blocco == 0)
            fine = true;
    }
    // pageout holds back partly filled pages, so whatever remains is forced out here.
    while (ogg_stream_flush(&os, &pagina) != 0)
        scrivi_pagina(pagina);
    // Released in reverse order of setup, as the block and DSP state depend on vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0 && ok;
}

}  // namespace strumenti_audio
