// The input device on SDL2.
#include "InputDevice.h"

#include "GLcontext.h"
#include "KQ_Log.h"

#include <cstring>

// Gathers keyboard, mouse, joystick and force-feedback state through SDL and serves it to callers
// as per-frame snapshots. The key, last-key and mouse getters first drain SDL events, at most once
// per displayed frame, so every such query in a frame sees the same state. Joystick buttons share
// the key table, above the keyboard codes. Axes are addressed by one global number across the open
// joysticks, and the controls map such axes to calibrated values. Opening must come before any
// query, and the haptic device follows the axis assigned to control 0.
input_device dispositivo_input;

namespace {

sorgente_haptic haptic_sdl;
sorgente_haptic* haptic_attuale = &haptic_sdl;

// The first reading is above this maximum and below this minimum, so it replaces both bounds;
// later readings then widen the range.
constexpr int32_t minimo_vuoto = 2147483647;   // with massimo_vuoto: an empty range that calibrates itself
constexpr int32_t massimo_vuoto = -2147483647 - 1;

}  // namespace

SDL_Haptic* sorgente_haptic::apri(SDL_Joystick* j) { return SDL_HapticOpenFromJoystick(j); }
int sorgente_haptic::disattiva_autocentraggio(SDL_Haptic* h) { return SDL_HapticSetAutocenter(h, 0); }
int sorgente_haptic::crea_effetto(SDL_Haptic* h, SDL_HapticEffect* e) { return SDL_HapticNewEffect(h, e); }
int sorgente_haptic::avvia_effetto(SDL_Haptic* h, int e) { return SDL_HapticRunEffect(h, e, 1); }
int sorgente_haptic::aggiorna_effetto(SDL_Haptic* h, int e, SDL_HapticEffect* d) { return SDL_HapticUpdateEffect(h, e, d); }
// An effect id below 0 means none was created, so only the device itself is stopped and closed.
void sorgente_haptic::chiudi(SDL_Haptic* h, int e)
{
    SDL_HapticStopAll(h);
    if (e >= 0)
        SDL_HapticDestroyEffect(h, e);
    SDL_HapticClose(h);
}

// Null restores the SDL source. The haptic handle is later updated and closed through whichever
// source is current, so switch before a device is opened.
void input_device::imposta_sorgente_haptic(sorgente_haptic* s) { haptic_attuale = s ? s : &haptic_sdl; }

codice_tasto codice_da_tasto_sdl(SDL_Keycode t)
{
    // Printable keys and control characters keep their SDL value. Arrow and keypad keycodes have a
    // high bit set, so they fall through to the switch, which maps them to small codes; unmapped
    // keys become 0.
    if (t >= 0 && t <= 254)
        return t;
    switch (t) {
    case SDLK_RIGHT: return 29;
    case SDLK_LEFT: return 28;
    case SDLK_DOWN: return 31;
    case SDLK_UP: return 30;
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_0: return '0';
    case SDLK_KP_1: return '1';
    case SDLK_KP_2: return '2';
    case SDLK_KP_3: return '3';
    case SDLK_KP_4: return '4';
    case SDLK_KP_5: return '5';
    case SDLK_KP_6: return '6';
    case SDLK_KP_7: return '7';
    case SDLK_KP_8: return '8';
    case SDLK_KP_9: return '9';
    default: return 0;
    }
}

bool input_device::inizializza()
{
    LOG_QUV(1, "\nInit InputDevice:", 0);
    SDL_EventState(SDL_KEYDOWN, SDL_ENABLE);
    SDL_EventState(SDL_KEYUP, SDL_ENABLE);
    SDL_EventState(SDL_QUIT, SDL_ENABLE);

    // Control i starts on global axis i, not inverted, with an uncalibrated range.
    for (int i = 0; i < numero_controlli; ++i)
        controlli[i] = impostazione_asse{minimo_vuoto, massimo_vuoto, 1.0f, 0, i};
    frame_lettura = 0;
    frame_forza = 0;
    mouse_sinistro = false;
    std::memset(tabella_tasti, 0, sizeof tabella_tasti);
    ultimo = 0;
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    mouse_x = mx;
    mouse_y = my;

    LOG_QUV(1, " Creazione joystick/gamepad", 0);
    haptic = nullptr;
    effetto = -1;
    for (int slot = 0; slot < massimo_joystick; ++slot) {
        joystick[slot] = nullptr;
        assi_joystick[slot] = 0;
        bottoni_joystick[slot] = 0;
        if (SDL_NumJoysticks() <= slot)
            continue;
        SDL_Joystick* j = SDL_JoystickOpen(slot);
        if (!j)
            continue;
        joystick[slot] = j;
        // SDL reports failure as a negative count; storing 0 instead keeps the running axis sum in
        // trova_asse from going backwards.
        assi_joystick[slot] = SDL_JoystickNumAxes(j) > 0 ? SDL_JoystickNumAxes(j) : 0;
        bottoni_joystick[slot] = SDL_JoystickNumButtons(j) > 0 ? SDL_JoystickNumButtons(j) : 0;
        LOG_QUV(1, "  Trovato joystick:", slot);
        LOG_QUV(1, "   Assi:", assi_joystick[slot]);
        LOG_QUV(1, "   Bottoni:", bottoni_joystick[slot]);
        LOG_QUV(1, "   Hat:", SDL_JoystickNumHats(j));
        LOG_QUV(1, "   Trackball:", SDL_JoystickNumBalls(j));
    }
    // Must follow the loop, because trova_asse needs the open joysticks and their axis counts.
    // Axis 0 matches the default of control 0.
    apri_forza(0);
    LOG_QUV(1, " InputDevice = OK", 0);
    return true;
}

void input_device::chiudi()
{
    LOG_QUV(1, "\nDist InputDevice", 0);
    // The haptic device was opened from a joystick, so it has to be closed before that joystick
    // is.
    chiudi_forza();
    for (int slot = 0; slot < massimo_joystick; ++slot) {
        if (joystick[slot] && SDL_JoystickGetAttached(joystick[slot])) {
            LOG_QUV(1, " Dist Joystick:", slot);
            SDL_JoystickClose(joystick[slot]);
        }
        joystick[slot] = nullptr;
        assi_joystick[slot] = 0;
        bottoni_joystick[slot] = 0;
    }
    LOG_QUV(1, " InputDevice = OFF", 0);
}

// Walks the open joysticks in slot order, adding up their axis counts. With 2 axes in slot 0, slot
// 1 empty and 4 axes in slot 2, global axis 3 gives slot 2, local axis 1. On failure slot and
// locale are left untouched.
bool input_device::trova_asse(int asse_globale, int& slot, int& locale) const
{
    if (asse_globale < 0)
        return false;
    int primo = 0;
    for (int s = 0; s < massimo_joystick; ++s) {
        if (!joystick[s])
            continue;
        if (asse_globale < primo + assi_joystick[s]) {
            slot = s;
            locale = asse_globale - primo;
            return true;
        }
        primo += assi_joystick[s];
    }
    return false;
}

void input_device::apri_forza(int asse_globale)
{
    int slot = 0, locale = 0;
    if (!trova_asse(asse_globale, slot, locale))
        return;
    SDL_Haptic* h = haptic_attuale->apri(joystick[slot]);
    if (!h) {
        LOG_QUV(1, SDL_GetError(), 0);
        return;
    }
    haptic = h;
    LOG_QUV(1, "FF disponibile su joystick:", slot);
    haptic_attuale->disattiva_autocentraggio(h);

    std::memset(&dati_effetto, 0, sizeof dati_effetto);
    dati_effetto.type = SDL_HAPTIC_CONSTANT;
    dati_effetto.constant.type = SDL_HAPTIC_CONSTANT;
    dati_effetto.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    dati_effetto.constant.direction.dir[0] = 1;
    // With infinite length the effect is started once and keeps running; imposta_forza then only
    // changes its level.
    dati_effetto.constant.length = SDL_HAPTIC_INFINITY;
    dati_effetto.constant.level = 1000;
    int id = haptic_attuale->crea_effetto(h, &dati_effetto);
    // The device stays open with effetto at -1: imposta_forza then does nothing, and chiudi_forza
    // still closes the device.
    if (id < 0)
        return;
    effetto = id;
    LOG_QUV(1, "Forza Costante presente su joy:", slot);
    haptic_attuale->avvia_effetto(h, effetto);
}

void input_device::chiudi_forza()
{
    if (!haptic)
        return;
    haptic_attuale->chiudi(haptic, effetto);
    effetto = -1;
    haptic = nullptr;
}

void input_device::leggi_se_nuovo_frame()
{
    int32_t n = contesto_gl.numero_frame();
    // Later calls in the same frame return here, so the snapshot cannot change between two
    // queries.
    if (n == frame_lettura)
        return;
    frame_lettura = n;

    // Refreshes the joystick state that SDL_JoystickGetButton reads below; the queued events stay
    // for the poll loop.
    SDL_PumpEvents();
    // Counts across all joysticks, so the second one's buttons follow on from the first one's.
    int bottone = 0;
    for (int s = 0; s < massimo_joystick; ++s) {
        if (!joystick[s])
            continue;
        for (int b = 0; b < bottoni_joystick[s]; ++b, ++bottone) {
            if (bottone >= numero_codici - primo_bottone)
                break;  // no room in the table past the 256th button
            int codice = primo_bottone + bottone;
            if (SDL_JoystickGetButton(joystick[s], b)) {
                // Only a change from released to pressed sets ultimo, so a held button does not
                // overwrite a key pressed later. Releasing any button clears it.
                if (!tabella_tasti[codice])
                    ultimo = codice;
                tabella_tasti[codice] = 1;
            } else {
                if (tabella_tasti[codice])
                    ultimo = 0;
                tabella_tasti[codice] = 0;
            }
        }
    }

    // The mouse comes from the events taken here, so injected and real input behave the same.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            codice_tasto codice = codice_da_tasto_sdl(e.key.keysym.sym);
            tabella_tasti[codice] = e.type == SDL_KEYDOWN ? 1 : 0;
            ultimo = e.type == SDL_KEYDOWN ? codice : 0;
            break;
        }
        case SDL_MOUSEMOTION:
            mouse_x = e.motion.x;
            mouse_y = e.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouse_x = e.button.x;
            mouse_y = e.button.y;
            if (e.button.button == SDL_BUTTON_LEFT)
                mouse_sinistro = e.type == SDL_MOUSEBUTTONDOWN;
            break;
        case SDL_QUIT:
            // The exit flag belongs to the caller and may be absent; it is raised here and not
            // lowered.
            if (stato_uscita)
                *stato_uscita = 1;
            break;
        default:
            break;
        }
    }
}

bool input_device::stato_tasto(codice_tasto codice)
{
    leggi_se_nuovo_frame();
    // The mask keeps any code, even a negative one, inside the table.
    return tabella_tasti[codice & (numero_codici - 1)] != 0;
}

codice_tasto input_device::ultimo_tasto()
{
    leggi_se_nuovo_frame();
    return ultimo;
}

void input_device::posizione_mouse(float& x, float& y)
{
    leggi_se_nuovo_frame();
    int32_t l = contesto_gl.larghezza_schermo();
    int32_t a = contesto_gl.altezza_schermo();
    // Gives a fraction of the screen size: pixel 200 on a width of 800 is 0.25. A size of 0 yields
    // 0 instead of a division by zero.
    x = l > 0 ? static_cast<float>(mouse_x) / static_cast<float>(l) : 0.0f;
    y = a > 0 ? static_cast<float>(mouse_y) / static_cast<float>(a) : 0.0f;
}

bool input_device::pulsante_mouse()
{
    leggi_se_nuovo_frame();
    return mouse_sinistro;
}

// Returns the raw SDL value, without calibration, and 0 for an axis that no open joystick has. It
// pumps no events itself.
int input_device::leggi_asse(int asse_globale)
{
    int slot = 0, locale = 0;
    if (!trova_asse(asse_globale, slot, locale))
        return 0;
    return SDL_JoystickGetAxis(joystick[slot], locale);
}

void input_device::imposta_controllo(int indice, int32_t minimo, int32_t massimo, int32_t invertito, int32_t asse,
                                     float fattore)
{
    int slot = 0, locale = 0;
    // An axis that is not present leaves the previous setting in place.
    if (indice < 0 || indice >= numero_controlli || !trova_asse(asse, slot, locale))
        return;
    int32_t asse_prima = controlli[indice].asse;
    controlli[indice] = impostazione_asse{minimo, massimo, fattore, invertito, asse};
    // Control 0 carries the force, so moving it to another axis reopens the haptic device on the
    // joystick owning that axis. Changing only its range or inversion leaves the effect running.
    if (indice == 0 && asse != asse_prima) {
        chiudi_forza();
        apri_forza(asse);
    }
}

void input_device::leggi_impostazione_controllo(int indice, int32_t& minimo, int32_t& massimo, float& fattore,
                                                int32_t& invertito, int32_t& asse) const
{
    // A bad index leaves all the output arguments as the caller set them.
    if (indice < 0 || indice >= numero_controlli)
        return;
    const impostazione_asse& c = controlli[indice];
    minimo = c.minimo;
    massimo = c.massimo;
    fattore = c.fattore;
    invertito = c.invertito;
    asse = c.asse;
}

void input_device::leggi_controlli(int numero, float* valori, bool azzera)
{
    if (numero > numero_controlli)
        numero = numero_controlli;
    for (int i = 0; i < numero; ++i) {
        impostazione_asse& c = controlli[i];
        valori[i] = 0.0f;
        int slot = 0, locale = 0;
        if (!trova_asse(c.asse, slot, locale))
            continue;
        int32_t v = SDL_JoystickGetAxis(joystick[slot], locale);
        // Resetting installs the full 16-bit axis range; otherwise each reading can only widen the
        // stored one.
        if (azzera) {
            c.minimo = -32768;
            c.massimo = 32767;
        } else {
            if (v > c.massimo)
                c.massimo = v;
            if (v < c.minimo)
                c.minimo = v;
        }
        // In double: settings from the options file may span the whole 32-bit range.
        double b = 0.0;
        // While both bounds are equal, as after a single reading, b stays 0 and the division is
        // avoided.
        if (c.minimo < c.massimo) {
            b = (static_cast<double>(v) - c.minimo) / (static_cast<double>(c.massimo) - c.minimo);
            b = b < 0.0 ? 0.0 : b > 1.0 ? 1.0 : b;
        }
        if (c.invertito)
            b = 1.0 - b;
        // Control 0 is centred, -1 to 1, and the others run from 0 to 1. With a range of -1000 to
        // 3000, a reading of 0 gives b = 0.25: control 0 returns -0.5, another control 0.25.
        valori[i] = static_cast<float>(i == 0 ? 2.0 * b - 1.0 : b);
    }
}

void input_device::imposta_forza(float livello, float, float)
{
    int32_t n = contesto_gl.numero_frame();
    // Only the first call in a frame takes effect; a different level passed later in that frame is
    // dropped.
    if (n == frame_forza)
        return;
    frame_forza = n;
    if (!haptic || effetto < 0)
        return;
    // A level that is not a number is no force (converting it to an integer is undefined).
    float l = !(livello == livello) ? 0.0f : livello < -1.0f ? -1.0f : livello > 1.0f ? 1.0f : livello;
    // The clamp above keeps the product within Sint16: 0.5 becomes 16383 and -1 becomes -32766.
    // The other effect fields keep what apri_forza set.
    dati_effetto.constant.level = static_cast<Sint16>(l * 32766.0f);
    haptic_attuale->aggiorna_effetto(haptic, effetto, &dati_effetto);
}
