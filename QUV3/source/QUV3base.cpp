// The options record with its defaults and files, and the foundation's global singletons.
#include "QUV3base.h"

#include "KQ_File.h"
#include "MotionDevice.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// Globals in the order the program builds them. No constructor here reads another global.
int32_t codice_errore_rete = 0;
char buffer_testo[dimensione_buffer_testo];
crono_timer cronometro_evento;
motion_device dispositivo_moto;
int32_t flag_simulazione = 0;

namespace {
opzioni crea_predefinite()
{
    opzioni o{};
    o.imposta_predefiniti();
    return o;
}

// Subnormal results flush to zero and subnormal inputs count as zero for the whole run. Threads started
// later inherit the mode. This object file is always linked: the log reads codice_errore_rete above.
struct flush_denormali {
    flush_denormali()
    {
#if defined(__x86_64__) || defined(__i386__)
        // The OR sets bits 0x8000 (FTZ) and 0x0040 (DAZ) and keeps the rounding mode and exception
        // masks as they were.
        _mm_setcsr(_mm_getcsr() | 0x8040);  // FTZ | DAZ
#elif defined(__aarch64__)
        uint64_t fpcr;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
        // Read, change and write back, so the other control bits survive. FZ covers both inputs
        // and results in single and double precision.
        fpcr |= uint64_t(1) << 24;  // FZ
        __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
    }
};
}  // namespace

// Built during static initialisation, after the globals above it in this file, so the defaults are
// in place before main runs.
opzioni opzioni_correnti = crea_predefinite();
// Exists only for its constructor, which sets the mode on the thread that runs static
// initialisation. Defined last, it acts after the other globals of this file are built.
static flush_denormali flush_denormali_attivo;

namespace {
// Cuts a text that is too long and always terminates it, provided dimensione is at least 1.
void copia_testo(char* destinazione, size_t dimensione, const char* testo)
{
    std::snprintf(destinazione, dimensione, "%s", testo);
}
}  // namespace

// Fills the record in memory without reading or writing an options file. It also resets the global
// flag_simulazione, so calling it on any opzioni object affects the whole program.
void opzioni::imposta_predefiniti()
{
    // The two tables are read as pairs by index: entry 2 is 1024 x 768 and entry 7 is 1680 x 1050.
    static const int32_t larghezze[8] = {800, 800, 1024, 1024, 1280, 1280, 1344, 1680};
    static const int32_t altezze[8] = {600, 500, 768, 640, 960, 800, 840, 1050};
    // The position in the table ties a key code to its command, so the order matters. More values
    // than numero_tasti would not compile, and fewer would leave the last codes 0.
    static const codice_tasto tasti_predefiniti[numero_tasti] = {
        28, 29, 30, 31, 97, 115, 13, 32, 46, 45, 43, 112, 49, 50, 51, 52, 55, 56, 57,
        48, 42, 103, 107, 108, 120, 122, 109, 110, 118, 104, 257, 258, 259, 260, 261, 262, 263, 264};

    // Clears the whole arrays first, so entries after the eight copied ones are 0 and not left
    // from earlier modes.
    std::memset(larghezze_modo, 0, sizeof larghezze_modo);
    std::memset(altezze_modo, 0, sizeof altezze_modo);
    std::memcpy(larghezze_modo, larghezze, sizeof larghezze);
    std::memcpy(altezze_modo, altezze, sizeof altezze);
    // Must match the number of entries in the two tables above.
    numero_modi = 8;
    // An index into the mode arrays, here 800 x 600.
    modo_corrente = 0;
    bit_colore = 32;
    bit_profondita = 32;
    campioni_multisample = 0;
    riservati_video[0] = riservati_video[1] = 0;
    limite_texture = -1;
    anisotropia = 2.0f;
    effetto_postprocessing = 0;
    flag_video = 1;
    passate_render = 15;
    qualita_ombre = 1;
    qualita_riflessi = 1;
    fattore_lod = 0.5f;

    suono_piattaforma = 0.5f;
    volume_posizionale = 1.0f;
    volume_menu = 1.0f;
    volume_gara = 0.0f;
    volume_musica = 1.0f;

    std::memcpy(tasti, tasti_predefiniti, sizeof tasti);
    modo_controllo = 0;
    numero_assi = 2;
    // Every command gets the same neutral response and an empty calibration range, and command i
    // starts on axis i.
    for (int i = 0; i < numero_comandi; ++i) {
        comando_asse& c = comandi[i];
        c.risposta[0] = c.risposta[1] = c.risposta[2] = 0.5f;
        c.asse.minimo = 2130706432;  // above any axis value: the range starts empty
        // The lowest int32_t value, so no axis reading lies below it.
        c.asse.massimo = INT32_MIN;
        c.asse.fattore = 1.0f;
        c.asse.invertito = 0;
        c.asse.asse = i;
    }
    guadagno_forza = 1.0f;
    forma_forza = 1.0f;
    filtro_forza = 0.0f;
    ritardo_forza = 0;
    anticipo_sterzo = 0;
    angolo_sterzo = 7.85340f;

    copia_testo(nome_giocatore, sizeof nome_giocatore, "PLAYER");
    piloti_ia_rete = 0;
    giocatori_max = 16;
    password_posti = 0;
    codice_rete = 0x3a7f9b2au;
    scelta_rete = 0;
    auto_dietro = 4;
    auto_davanti = 2;
    riservato_rete = 100000000;
    modo_rete = 3;
    usa_lobby = 1;
    interruttore_rete = 1;
    copia_testo(nome_sessione, sizeof nome_sessione, "NONAME");
    copia_testo(password_sessione, sizeof password_sessione, "ZOBRIT");
    copia_testo(indirizzo_server, sizeof indirizzo_server, "LOCALHOST");
    copia_testo(porta_server, sizeof porta_server, "20000");
    copia_testo(porta_locale, sizeof porta_locale, "20001");
    copia_testo(indirizzo_lobby, sizeof indirizzo_lobby, "lobby.quvsim.invalid/quv3/lobbyserver.php");
    copia_testo(porta_lobby, sizeof porta_lobby, "20005");
    copia_testo(serie_corrente, sizeof serie_corrente, "86_tribute");
    copia_testo(evento_corrente, sizeof evento_corrente, "demo");

    // This is the global, not a field of the record; the record's own field is
    // opzione_simulazione.
    flag_simulazione = 0;
    opzione_simulazione = 0;

    larghezza_schermo_m = 0.27f;
    distanza_osservatore = 0.5f;
    separazione_stereo = 0.3f;
    fattore_vista = 1.0f;
    occhio = 0.0f;
    // Angles are in radians and positive to the left, so 0.9 and -0.9 place the speakers
    // symmetrically, both at distance 0.6.
    angolo_altoparlante_sx = 0.9f;
    distanza_altoparlante_sx = 0.6f;
    angolo_altoparlante_dx = -0.9f;
    distanza_altoparlante_dx = 0.6f;
    fattori_feedback[0] = fattori_feedback[1] = 1.0f;

    piloti_ia = 32;
    scegli_posto = 0;
    posto_partenza = 0;
    lunghezza_prove = lunghezza_qualifica = lunghezza_gara = 1.0f;
    forza_ia = 1.0f;

    replaymemhack = 1000000;
    skyboxhack = 3;
    noautocalibrationhack = 0;
    fbostencilhack = -1;
    delayswaphack = 1;
    runinwindowhack = 0;
    // All four values are cleared together with runinwindowhack, so no earlier window rectangle
    // survives a reset.
    finestra[0] = finestra[1] = finestra[2] = finestra[3] = 0;
    shadowoffsetshack[0] = 0.8f;
    shadowoffsetshack[1] = 1.0f;
    shadowoffsetshack[2] = shadowoffsetshack[3] = 0.0f;
    extrahackflag = 0;
}
