// The options record, its defaults and its two files (config/opzioni.config, config/serie_evento.config),
// and the foundation's global singletons.
#pragma once
#include "KQ_File.h"
#include "KQ_Log.h"
#include "KQ_Tempo.h"

#include <cstdint>
#include <cstdio>

// Key code 0-511: SDL key codes 0-254, arrows 28-31 (left, right, up, down), keypad keys as the ASCII
// character they show, joystick button n (counted over all open joysticks) as 256 + n.
using codice_tasto = int32_t;

// The setting of one axis control.
struct impostazione_asse {
    int32_t minimo;     // raw axis value that maps to 0
    int32_t massimo;    // raw axis value that maps to 1; minimo >= massimo is an empty range
    float fattore;      // stored and returned, not applied by the input device
    int32_t invertito;  // 1: the value runs from 1 down to 0
    int32_t asse;       // global axis number over all open joysticks
};

// One axis control of the options: the response of the keyboard and mouse modes, then the axis setting.
struct comando_asse {
    float risposta[3];  // steering rate and its speed dependence (control 0), rise rate and limits (1, 2)
    impostazione_asse asse;
};

struct opzioni {
    static constexpr int massimo_modi = 32;
    static constexpr int numero_tasti = 38;
    static constexpr int numero_comandi = 4;

    // Display and 3D engine
    int32_t larghezze_modo[massimo_modi];
    int32_t altezze_modo[massimo_modi];
    int32_t numero_modi;           // modes in the list, at most massimo_modi
    int32_t modo_corrente;         // 0 is the desktop mode
    int32_t bit_colore;            // logged, not requested
    int32_t bit_profondita;        // depth-buffer bits
    int32_t campioni_multisample;  // 0 = off
    int32_t riservati_video[2];    // nothing reads them; kept for the options file, which holds them
    int32_t limite_texture;        // texture size cap in pixels; -1 or 0 = none
    float anisotropia;
    int32_t effetto_postprocessing;  // index among the files of postprocessing/, 0 = none
    int32_t flag_video;  // 1 shaders, 2 VBO, 4 FBO, 0x10 texture compression, 0x100 GL stereo, 0x200 view stereo
    int32_t passate_render;    // 1 reflection, 2 opaque, 4 transparent, 8 shadows
    int32_t qualita_ombre;     // 0-2
    int32_t qualita_riflessi;  // 0-2
    float fattore_lod;         // 0.25 high, 0.5 medium, 1 low, 2 very low

    // Sound, all 0..1
    float suono_piattaforma;
    float volume_posizionale;  // positional (3D) sources
    float volume_menu;         // non-positional sources in the menus
    float volume_gara;         // non-positional sources while racing
    float volume_musica;

    // Input and force feedback
    codice_tasto tasti[numero_tasti];
    int32_t modo_controllo;  // 0 mouse steering, 1 axis controls, 2 keyboard steering
    int32_t numero_assi;     // axis controls in use, 2-4
    comando_asse comandi[numero_comandi];
    float guadagno_forza;    // 0-2
    float forma_forza;       // 0-1
    float filtro_forza;      // 0-1
    int32_t ritardo_forza;   // ms, 0-40
    int32_t anticipo_sterzo; // ms, 0-100
    float angolo_sterzo;     // half the wheel's rotation in radians; 1.1 or less: the vehicle's own

    // Network
    char nome_giocatore[32];
    int32_t piloti_ia_rete;
    int32_t giocatori_max;
    int32_t password_posti;     // non-zero: a hosted event applies the extra acceptance test to joiners
    uint32_t codice_rete;       // written in hexadecimal; stored and written back
    int32_t scelta_rete;        // 0, 1 or 2 on the network screen
    int32_t auto_dietro;        // vehicles behind whose drivers receive a vehicle's state
    int32_t auto_davanti;       // vehicles ahead likewise
    int32_t riservato_rete;     // nothing reads it; kept for the options file, which holds it
    // Set by the network screens, not saved
    int32_t modo_rete;          // 1 server, 2 client, 3 none
    int32_t usa_lobby;
    int32_t interruttore_rete;
    char nome_sessione[32];
    char password_sessione[32];
    char indirizzo_server[128];
    char porta_server[32];
    char porta_locale[32];
    char indirizzo_lobby[128];
    char porta_lobby[32];
    // Saved in config/serie_evento.config
    char serie_corrente[32];
    char evento_corrente[32];

    // Simulation (flag_simulazione is the global beside the record)
    int32_t opzione_simulazione;

    // Feedback: camera and speaker geometry
    float larghezza_schermo_m;   // metres
    float distanza_osservatore;  // metres
    float separazione_stereo;    // fraction
    float fattore_vista;
    float occhio;                // not saved: 0 mono, -1 left eye, 1 right eye
    float angolo_altoparlante_sx;    // radians
    float distanza_altoparlante_sx;  // metres
    float angolo_altoparlante_dx;
    float distanza_altoparlante_dx;
    float fattori_feedback[2];

    // Game
    int32_t piloti_ia;
    int32_t scegli_posto;
    int32_t posto_partenza;
    float lunghezza_prove;
    float lunghezza_qualifica;
    float lunghezza_gara;
    float forza_ia;  // 0.7-1.0

    // Tuning switches
    int32_t replaymemhack;          // words of the replay memory
    int32_t skyboxhack;
    int32_t noautocalibrationhack;  // 0: fixed axis range while driving
    int32_t fbostencilhack;
    int32_t delayswaphack;          // bit 0: swap before drawing
    int32_t runinwindowhack;        // 1: run in a window
    int32_t finestra[4];            // two unread integers, then window width and height
    float shadowoffsetshack[4];
    int32_t extrahackflag;

    // modo_corrente as an index into the mode tables; 0 when it lies outside them.
    int32_t indice_modo() const { return modo_corrente >= 0 && modo_corrente < massimo_modi ? modo_corrente : 0; }

    void imposta_predefiniti();
    // config/opzioni.config (a regular file of at most massimo_file_config bytes); false on any failure,
    // values read so far stay. esito tells a file not read (missing, refused and why) from a bad one.
    bool carica(esito_apertura* esito = nullptr);
    // config/opzioni.config through a new temporary file beside it, on the disk before it replaces the old
    // file; false (the reason logged) when it cannot be written, and the old file stays.
    bool salva();
    // Pushes the settings the devices hold into them. Defined with the interface, whose options screens
    // call it after each change; the program calls it once per display pass.
    void applica();
    bool carica_serie_evento();
    bool salva_serie_evento();

    // The same files on any stream, for the two above and for tests.
    bool leggi_opzioni(std::FILE* f);
    bool scrivi_opzioni(std::FILE* f) const;
};

extern opzioni opzioni_correnti;
// Simulation flags (the bits below), kept in the options file.
extern int32_t flag_simulazione;
// Impact damage and the wear of engine, gearbox gears and brakes (tyre wear and heating run whatever it
// is); a network client takes the host's.
constexpr int32_t SIMULAZIONE_DANNI = 0x1;
// A second switch of the game options page, which only shows and sets it.
constexpr int32_t SIMULAZIONE_OPZIONE_GIOCO = 0x2;
// Every terrain lookup searches from scratch, never trusting the caller's triangle hint.
constexpr int32_t SIMULAZIONE_SENZA_SUGGERIMENTI = 0x1000;
// The stopwatch of the racing game's event code.
extern crono_timer cronometro_evento;
