// Writers of the sound files the program reads: 16-bit AIFF, raw signed 8-bit, the own 8-bit delta format
// and Ogg Vorbis. Used by the content generator and the tests; the program itself only reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace strumenti_audio {

// 16-bit mono AIFF with a COMM chunk (44100 Hz) and an SSND chunk.
bool scrivi_aiff(const std::string& percorso, const std::vector<int16_t>& campioni);
// Every sample one signed byte.
bool scrivi_grezzo(const std::string& percorso, const std::vector<int8_t>& campioni);
// The program's own format (header 37 33 35 01 and the keyed delta bytes).
bool scrivi_codificato(const std::string& percorso, const std::vector<int8_t>& campioni);
// Stereo Ogg Vorbis at 44100 Hz from interleaved left/right samples in -1..1.
bool scrivi_ogg(const std::string& percorso, const std::vector<float>& stereo, float qualita = 0.3f);
// Any bytes.
bool scrivi_byte(const std::string& percorso, const std::vector<unsigned char>& byte);
// Makes every missing folder of the path's directory part.
bool crea_cartelle(const std::string& percorso_file);

}  // namespace strumenti_audio
