// The input device: keyboard keys and joystick buttons in one table of key states, the mouse, up to 4
// joysticks read through 4 calibrated axis controls, and one constant-force feedback effect.
//
// SDL is polled at most once per displayed frame, the first time any reader asks in that frame, so every
// reader in a frame sees the same state. Every screen must read input each frame, or the events (the
// window-close event among them) stay queued. Main thread only.
#pragma once
#include "Device.h"
#include "QUV3base.h"

#include <SDL.h>

#include <cstdint>

// The key code of an SDL key code: 0-254 as they are, arrows 28-31, keypad keys as the character they
// show, anything else 0.
codice_tasto codice_da_tasto_sdl(SDL_Keycode tasto);

// The six haptic calls the device makes; tests replace them, since SDL's virtual joysticks have none.
class sorgente_haptic {
public:
    virtual ~sorgente_haptic() = default;
    virtual SDL_Haptic* apri(SDL_Joystick* joystick);
    virtual int disattiva_autocentraggio(SDL_Haptic* haptic);
    virtual int crea_effetto(SDL_Haptic* haptic, SDL_HapticEffect* effetto);  // id, or < 0
    virtual int avvia_effetto(SDL_Haptic* haptic, int effetto);
    virtual int aggiorna_effetto(SDL_Haptic* haptic, int effetto, SDL_HapticEffect* dati);
    virtual void chiudi(SDL_Haptic* haptic, int effetto);  // stops all, destroys the effect, closes
};

class input_device : public device {
public:
    static constexpr int numero_codici = 512;
    static constexpr int primo_bottone = 256;  // joystick button n is 256 + n
    static constexpr int massimo_joystick = 4;
    static constexpr int numero_controlli = 4;

    uint8_t tabella_tasti[numero_codici] = {};  // 1 pressed
    codice_tasto ultimo = 0;   // last key or button pressed; 0 after any release
    int32_t frame_lettura = 0;  // frame of the last poll
    int32_t frame_forza = 0;    // frame of the last force update
    int32_t mouse_x = 0;        // pixels from the left
    int32_t mouse_y = 0;        // pixels from the top
    bool mouse_sinistro = false;
    int32_t* stato_uscita = nullptr;  // set to 1 by the quit event (window closed, SIGTERM, SIGINT); the
                                      // program points it at its run state; may be null

    SDL_Joystick* joystick[massimo_joystick] = {};  // null when the slot is empty
    int32_t assi_joystick[massimo_joystick] = {};
    int32_t bottoni_joystick[massimo_joystick] = {};
    impostazione_asse controlli[numero_controlli] = {};

    SDL_Haptic* haptic = nullptr;  // null when no force feedback
    int32_t effetto = -1;          // constant-force effect id, -1 when none
    SDL_HapticEffect dati_effetto = {};

    ~input_device() override { chiudi_se_attivo(); }

    bool inizializza() override;  // always true
    void chiudi() override;

    bool stato_tasto(codice_tasto codice);
    codice_tasto ultimo_tasto();
    void posizione_mouse(float& x, float& y);  // 0..1 of the drawable, y from the top
    bool pulsante_mouse();

    bool joystick_presente() const { return joystick[0] != nullptr; }
    bool forza_presente() const { return haptic != nullptr; }
    int leggi_asse(int asse_globale);  // raw -32768..32767, 0 when no joystick owns it

    // Ignored for a negative axis, an index outside 0..3 or an axis no joystick owns. Giving control 0 a
    // new axis moves force feedback to the joystick that owns it.
    void imposta_controllo(int indice, int32_t minimo, int32_t massimo, int32_t invertito, int32_t asse, float fattore);
    void leggi_impostazione_controllo(int indice, int32_t& minimo, int32_t& massimo, float& fattore, int32_t& invertito,
                                      int32_t& asse) const;
    // The first numero controls (at most 4) normalised into valori: control 0 in -1..1, the others 0..1.
    // With azzera the range becomes the full -32768..32767; without it the range widens to every value seen.
    void leggi_controlli(int numero, float* valori, bool azzera);

    // The constant force, at most once per frame: the level clamped to -1..1 times 32766.
    void imposta_forza(float livello, float = 0.0f, float = 0.0f);
    float imposta_parametro_forza(float valore) { return valore; }

    void apri_forza(int asse_globale);
    void chiudi_forza();

    // Where the haptic calls go; null restores SDL's.
    static void imposta_sorgente_haptic(sorgente_haptic* sorgente);

private:
    void leggi_se_nuovo_frame();
    // Joystick slot and local axis of a global axis number; false when none owns it.
    bool trova_asse(int asse_globale, int& slot, int& locale) const;
};

extern input_device dispositivo_input;
