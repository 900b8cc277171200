// The SDL half of the sound device: opening and closing the output, the callback, the audio lock and the
// platform sound parameter.
#include "SoundDevice.h"

#include <SDL.h>

namespace {

SDL_AudioDeviceID id_dispositivo = 0;  // 0 while the output is closed

void SDLCALL richiamo_audio(void* dati, Uint8* flusso, int lunghezza)
{
    static_cast<sound_device*>(dati)->mixa(reinterpret_cast<int16_t*>(flusso), lunghezza);
}

}  // namespace

bool apri_uscita_audio(sound_device* dispositivo)
{
    SDL_AudioSpec richiesto;
    SDL_zero(richiesto);
    richiesto.freq = frequenza_uscita;
    richiesto.format = AUDIO_S16LSB;
    richiesto.channels = 2;
    richiesto.samples = 512;
    richiesto.callback = richiamo_audio;
    richiesto.userdata = dispositivo;
    // No obtained format and no allowed changes: SDL converts to whatever the hardware needs.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &richiesto, nullptr, 0);
    if (id == 0)
        return false;
    id_dispositivo = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void chiudi_uscita_audio()
{
    if (id_dispositivo == 0)
        return;
    SDL_PauseAudioDevice(id_dispositivo, 1);
    SDL_CloseAudioDevice(id_dispositivo);
    id_dispositivo = 0;
}

// The platform sound parameter (the first value of the options' SOUND line) cannot be adjusted here.
bool sound_device::regolazione_supportata()
{
    return false;
}

float sound_device::imposta_regolazione(float valore)
{
    return valore;
}

blocco_audio::blocco_audio() : id_(id_dispositivo)
{
    if (id_ != 0)
        SDL_LockAudioDevice(id_);
}

blocco_audio::~blocco_audio()
{
    if (id_ != 0)
        SDL_UnlockAudioDevice(id_);
}
