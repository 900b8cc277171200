// Music files: Ogg Vorbis (by the ".ogg" ending) or uncompressed AIFF and raw data, started and refilled
// as the sound device's update does, once and looping. The first byte picks the kind and the looping.
#include "aiuto_fuzz.h"

#include "SoundDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    const char* percorso = (scelta & 1) ? "musica/prova.aiff" : "musica/prova.ogg";
    const bool ciclica = scelta & 2;
    fuzz::scrivi_file(percorso, ingresso.dati(), ingresso.resto());
    if (dispositivo_audio.avvia_musica(percorso, ciclica)) {
        int scostamento = meta_anello_musica;
        for (int i = 0; i < 3; ++i) {
            if (dispositivo_audio.riempi_musica(scostamento, meta_anello_musica, ciclica) < 1 && !ciclica)
                break;
            scostamento = meta_anello_musica - scostamento;
        }
        dispositivo_audio.ferma_musica();
    }
    return 0;
}
