// The options record with its defaults and files, and the foundation's global singletons.
#include "QUV3base.h"

#include "KQ_File.h"
#include "KQ_Parole.h"

#include <cctype>
#include <initializer_list>
#include <cerrno>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

// Globals in the order the program builds them. No constructor here reads another global.
int32_t codice_errore_rete = 0;
char buffer_testo[dimensione_buffer_testo];
crono_timer cronometro_evento;
int32_t flag_simulazione = 0;

namespace {
// The braces zero the whole record first, so unused array entries and text tails hold zeros rather
// than leftovers.
opzioni crea_predefinite()
{
    opzioni o{};
    o.imposta_predefiniti();
    return o;
}
}  // namespace

opzioni opzioni_correnti = crea_predefinite();

namespace {
void copia_testo(char* destinazione, size_t dimensione, const char* testo)
{
    std::snprintf(destinazione, dimensione, "%s", testo);
}
}  // namespace

// Runs when opzioni_correnti is built, before a file is read. carica does not call it, so a value
// the file lacks keeps what the record already held, which at start is the default from here.
void opzioni::imposta_predefiniti()
{
    // Widths and heights pair up by index: entry 0 is 800 x 600, entry 7 is 1680 x 1050.
    static const int32_t larghezze[8] = {800, 800, 1024, 1024, 1280, 1280, 1344, 1680};
    static const int32_t altezze[8] = {600, 500, 768, 640, 960, 800, 840, 1050};
    // The position of a code in the list is what identifies its control, and the options file
    // keeps the same order. 28-31 are the arrows, 257-264 are joystick buttons 1 to 8 (256 + n).
    static const codice_tasto tasti_predefiniti[numero_tasti] = {
        28, 29, 30, 31, 97, 115, 13, 32, 46, 45, 43, 112, 49, 50, 51, 52, 55, 56, 57,
        48, 42, 103, 107, 108, 120, 122, 109, 110, 118, 104, 257, 258, 259, 260, 261, 262, 263, 264};

    std::memset(larghezze_modo, 0, sizeof larghezze_modo);
    std::memset(altezze_modo, 0, sizeof altezze_modo);
    std::memcpy(larghezze_modo, larghezze, sizeof larghezze);
    std::memcpy(altezze_modo, altezze, sizeof altezze);
    numero_modi = 8;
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
    for (int i = 0; i < numero_comandi; ++i) {
        comando_asse& c = comandi[i];
        c.risposta[0] = c.risposta[1] = c.risposta[2] = 0.5f;
        c.asse.minimo = 2130706432;  // above any axis value: the range starts empty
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
    // Half the rotation: 7.8534 radians are about 450 degrees, a wheel of 900 degrees in all.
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

    // A global, not a member: taking the defaults on any opzioni object resets it for the program.
    flag_simulazione = 0;
    opzione_simulazione = 0;

    larghezza_schermo_m = 0.27f;
    distanza_osservatore = 0.5f;
    separazione_stereo = 0.3f;
    fattore_vista = 1.0f;
    occhio = 0.0f;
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
    finestra[0] = finestra[1] = finestra[2] = finestra[3] = 0;
    // leggi_opzioni repeats these four values as its fall-back; change both places together.
    shadowoffsetshack[0] = 0.8f;
    shadowoffsetshack[1] = 1.0f;
    shadowoffsetshack[2] = shadowoffsetshack[3] = 0.0f;
    extrahackflag = 0;
}

// ---- The options files ----------------------------------------------------------------------------

namespace {
// Numbers in these files are read and written in the C locale, whatever the user's locale says.
class locale_c {
public:
    // uselocale switches the calling thread alone, and its result is kept for the destructor.
    // Under a locale with a decimal comma "0.50" would read as 0 and be written "0,50". If
    // newlocale fails, c_ is null and the thread's locale stays as it was.
    locale_c() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))), precedente_(c_ ? uselocale(c_) : 0) {}
    ~locale_c()
    {
        if (c_) {
            // The thread must leave the locale before it is freed.
            uselocale(precedente_);
            freelocale(c_);
        }
    }
    locale_c(const locale_c&) = delete;
    locale_c& operator=(const locale_c&) = delete;

private:
    // Stays declared before precedente_: members are initialised in this order, and precedente_
    // needs c_.
    locale_t c_;
    locale_t precedente_;
};

// Positional reader of the options files' words (prossima_parola). Its own rule: a number that cannot be
// read stops the reading, as a stuck scanf would: every later value keeps what it held.
class lettore_token {
public:
    explicit lettore_token(std::FILE* f) : f_(f) {}

    // False after the end of the file as well as after an unreadable number; danneggiato tells the
    // second case apart.
    bool valido() const { return valido_; }
    bool danneggiato() const { return danneggiato_; }

    // The next token into t (at most dimensione - 1 characters); false at the end of the file.
    bool token(char* t, size_t dimensione)
    {
        // Once stopped, neither the stream nor t is touched again.
        if (!valido_)
            return false;
        if (!prossima_parola(f_, t, dimensione))
            valido_ = false;
        return valido_;
    }
    // A word longer than the buffer is still consumed whole, so each counts as one.
    void salta(int quanti = 1)
    {
        char t[64];
        for (int i = 0; i < quanti; ++i)
            token(t, sizeof t);
    }

    void intero(int32_t& v) { numero(v, 10); }
    void esadecimale(uint32_t& v) { numero(v, 16); }
    void reale(float& v)
    {
        char t[64];
        if (!token(t, sizeof t))
            return;
        char* fine = nullptr;
        float x = std::strtof(t, &fine);
        // Fails only when no number starts the word: "1.5x" reads as 1.5. v is written after the
        // test, so a failure leaves it alone.
        if (fine == t)
            return guasto();
        v = x;
    }

private:
    template <class T>
    void numero(T& v, int base)
    {
        char t[64];
        if (!token(t, sizeof t))
            return;
        char* fine = nullptr;
        // strtoll sets errno on overflow but does not clear it on success.
        errno = 0;
        long long x = std::strtoll(t, &fine, base);
        if (fine == t || errno != 0)
            return guasto();
        // Hexadecimal words skip the signed range test: ffffffff is 4294967295, above INT32_MAX,
        // yet a full 32-bit value. Larger ones keep their low 32 bits.
        if (base == 16)
            v = static_cast<T>(static_cast<uint32_t>(x));
        else if (x < INT32_MIN || x > INT32_MAX)
            return guasto();
        else
            v = static_cast<T>(x);
    }
    void guasto()
    {
        valido_ = false;
        danneggiato_ = true;
    }

    std::FILE* f_;
    bool valido_ = true;
    bool danneggiato_ = false;
};

// Reads a count and then that many values, storing at most massimo of them; the surplus is consumed and
// dropped so the rest of the file still reads in step. A negative count reads nothing.
template <class T, class F>
int32_t leggi_serie(lettore_token& l, int32_t conteggio, T* valori, int32_t massimo, F leggi_uno)
{
    // With conteggio 40 and massimo 32, forty values are read and the result is 32.
    int32_t tenuti = 0;
    for (int32_t i = 0; i < conteggio && l.valido(); ++i) {
        T scarto{};
        leggi_uno(i < massimo ? valori[i] : scarto);
        if (i < massimo)
            ++tenuti;
    }
    return tenuti;
}

bool inizia_per(const char* t, const char* prefisso)
{
    return std::strncmp(t, prefisso, std::strlen(prefisso)) == 0;
}

// Logs why config/<nome> was not saved.
void log_salvataggio(const char* finale, const char* motivo)
{
    char riga[256];
    std::snprintf(riga, sizeof riga, "%s non salvato: %s", finale, motivo);
    // Logged without throwing (scrivi_log throws at level 3), so a failed save comes back as
    // false.
    LOG_QUV(2, riga, 0);
}

// The temporary file beside the target, made afresh for writing: never through a link or anything else
// found there. A regular file left by an interrupted save is removed first. -1 (the reason logged) when
// it cannot be made.
int crea_temporaneo(const char* temporaneo, const char* finale)
{
    const int modo = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(temporaneo, modo, 0644);
    if (fd < 0 && errno == EEXIST) {
        struct stat s {};
        // lstat looks at a link itself instead of its target, so a link is refused here and left
        // in place, as are a folder or a device.
        if (lstat(temporaneo, &s) == 0 && !S_ISREG(s.st_mode)) {
            log_salvataggio(finale, "il file temporaneo esiste e non e' un file regolare");
            return -1;
        }
        // The second open is exclusive too: if the name is taken again in between, it fails. When
        // unlink fails, its errno is the one logged below.
        if (unlink(temporaneo) == 0)
            fd = open(temporaneo, modo, 0644);
    }
    if (fd < 0)
        log_salvataggio(finale, std::strerror(errno));
    return fd;
}

// Writes config/<nome> through its temporary file, forced to the disk, renamed over the old one, and the
// folder forced after: a failure at any step leaves the old file as it was.
template <class F>
bool salva_config(const char* nome, F scrivi)
{
    char temporaneo[128], finale[128];
    // In the same folder as the target, since rename replaces a file atomically only within one
    // file system.
    std::snprintf(temporaneo, sizeof temporaneo, "config/%s.tmp", nome);
    std::snprintf(finale, sizeof finale, "config/%s", nome);
    const int fd = crea_temporaneo(temporaneo, finale);
    if (fd < 0)
        return false;
    // From here f owns fd and fclose closes it; only when fdopen fails is fd closed directly.
    std::FILE* f = fdopen(fd, "w");
    if (f == nullptr) {
        log_salvataggio(finale, std::strerror(errno));
        close(fd);
        unlink(temporaneo);
        return false;
    }
    // A zero left at the end means that no system call gave a reason, and the log gets the general
    // text.
    errno = 0;
    // The order matters: fflush hands the buffered text to the system, and only then can fsync
    // force it to the disk. The chain stops at the first failure, whose errno is saved before
    // fclose can change it.
    bool ok = scrivi(f) && std::fflush(f) == 0 && !std::ferror(f) && fsync(fd) == 0;
    int errore = errno;
    // fclose comes first in the condition so that it runs after a failure as well; its own error
    // counts only when nothing failed before.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        errore = errno;
    }
    // Renamed only when complete and on the disk, so a reader of the name finds either the whole
    // old file or the whole new one.
    if (ok && std::rename(temporaneo, finale) != 0) {
        ok = false;
        errore = errno;
    }
    if (!ok) {
        log_salvataggio(finale, errore != 0 ? std::strerror(errore) : "errore di scrittura");
        unlink(temporaneo);
        return false;
    }
    // fsync on the folder makes the rename itself last. The new file is already in place by now,
    // so a failure is logged and the save still counts as done.
    const int cartella = open("config", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (cartella < 0 || fsync(cartella) != 0)
        LOG_QUV(1, "config: la cartella non raggiunge il disco", 0);
    if (cartella >= 0)
        close(cartella);
    return true;
}

// Opens a config file for reading (a regular file of bounded size only); null when it cannot, with the
// reason in esito. A reason other than a missing file is logged.
file* apri_lettura_config(const char* nome, esito_apertura* esito)
{
    char percorso[128];
    std::snprintf(percorso, sizeof percorso, "config/%s", nome);
    // esito must point to something, since its value is read after a failure; carica supplies a
    // local when its own caller gave none.
    file* f = apri_file_limitato(percorso, massimo_file_config, esito);
    if (f == nullptr && esito->valore != esito_apertura::mancante) {
        char riga[192];
        std::snprintf(riga, sizeof riga, "%s: %s", percorso, esito->testo());
        LOG_QUV(1, riga, 0);
    }
    return f;
}
}  // namespace

bool opzioni::carica(esito_apertura* esito)
{
    esito_apertura locale;
    file* f = apri_lettura_config("opzioni.config", esito ? esito : &locale);
    if (f == nullptr)
        return false;
    bool ok = leggi_opzioni(f->flusso);
    rilascia(f);
    return ok;
}

bool opzioni::salva()
{
    return salva_config("opzioni.config", [this](std::FILE* f) { return scrivi_opzioni(f); });
}

// The format is positional: each read here matches a word that scrivi_opzioni writes, so a value
// added to one must go to the same place in the other. Past the signature the result is true even
// when the file ends early or a number stops the reading; the fields not reached keep their
// values.
bool opzioni::leggi_opzioni(std::FILE* f)
{
    locale_c c;
    lettore_token l(f);
    char t[64];
    if (!l.token(t, sizeof t) || !inizia_per(t, "CNFG")) {
        LOG_QUV(2, "tipo file errato", 0);
        return false;
    }
    // These are CONFIG:, QUV3OPTIONS, VERSIONE: and 1.0; none of them is compared.
    l.salta(4);

    auto intero = [&l](int32_t& v) { l.intero(v); };
    auto reale = [&l](float& v) { l.reale(v); };

    int32_t conteggio = 0;
    l.salta();
    l.intero(conteggio);
    // Without this test an unreadable count would leave conteggio at 0 and empty the mode list.
    if (l.valido()) {
        numero_modi = leggi_serie(l, conteggio, larghezze_modo, massimo_modi, intero);
        // Same count as the widths, so surplus heights are dropped in step and the pairs stay
        // matched.
        leggi_serie(l, conteggio, altezze_modo, massimo_modi, intero);
    }

    l.salta();
    for (int32_t* v : {&modo_corrente, &bit_colore, &bit_profondita, &campioni_multisample, &riservati_video[0],
                       &riservati_video[1], &limite_texture})
        l.intero(*v);
    l.reale(anisotropia);
    l.intero(effetto_postprocessing);
    l.intero(flag_video);

    l.salta();
    l.intero(passate_render);
    l.intero(qualita_ombre);
    l.intero(qualita_riflessi);
    l.reale(fattore_lod);

    l.salta();
    for (float* v : {&suono_piattaforma, &volume_posizionale, &volume_menu, &volume_gara, &volume_musica})
        l.reale(*v);

    l.salta();
    conteggio = 0;
    l.intero(conteggio);
    // A file with fewer keys than numero_tasti leaves the remaining controls on their present
    // codes; surplus codes are read and dropped.
    if (l.valido())
        leggi_serie(l, conteggio, tasti, numero_tasti, intero);
    l.intero(modo_controllo);
    l.intero(numero_assi);
    // 2 steering and one pedal axis, 3 separate pedals, 4 with the clutch: there are only four controls.
    numero_assi = std::min(std::max(numero_assi, int32_t(2)), int32_t(opzioni::numero_comandi));

    l.salta(2);  // COMMANDS: and its count, always four records
    for (comando_asse& k : comandi) {
        for (float& r : k.risposta)
            reale(r);
        l.intero(k.asse.minimo);
        l.intero(k.asse.massimo);
        l.reale(k.asse.fattore);
        l.intero(k.asse.invertito);
        l.intero(k.asse.asse);
    }
    l.reale(guadagno_forza);
    l.reale(forma_forza);
    l.reale(filtro_forza);
    l.intero(ritardo_forza);
    l.intero(anticipo_sterzo);
    l.reale(angolo_sterzo);

    l.salta();
    l.token(nome_giocatore, sizeof nome_giocatore);
    l.intero(piloti_ia_rete);
    l.intero(giocatori_max);
    l.intero(password_posti);
    l.esadecimale(codice_rete);
    for (int32_t* v : {&scelta_rete, &auto_dietro, &auto_davanti, &riservato_rete})
        l.intero(*v);

    l.salta();
    // Goes to the global, so reading into any opzioni object changes the running program's flags.
    l.intero(flag_simulazione);
    l.intero(opzione_simulazione);

    // Older files have no FEEDBACK line: then this token is already the GAME key word.
    if (l.token(t, sizeof t) && inizia_per(t, "FEED")) {
        for (float* v : {&larghezza_schermo_m, &distanza_osservatore, &separazione_stereo, &fattore_vista,
                         &angolo_altoparlante_sx, &distanza_altoparlante_sx, &angolo_altoparlante_dx,
                         &distanza_altoparlante_dx, &fattori_feedback[0], &fattori_feedback[1]})
            l.reale(*v);
        // Skips GAME:, which in a file without the FEEDBACK line was already taken by the token
        // above.
        l.salta();
    }
    l.intero(piloti_ia);
    l.intero(scegli_posto);
    l.intero(posto_partenza);
    for (float* v : {&lunghezza_prove, &lunghezza_qualifica, &lunghezza_gara, &forza_ia})
        l.reale(*v);

    // Tuning lines: a key word and its values. Past the first two, a word that does not match exactly
    // gives the value its fall-back.
    auto riga = [&l, &t](const char* chiave, int32_t& v, int32_t ripiego) {
        // At the end of the file the setting keeps its value and the caller learns that nothing
        // followed.
        if (!l.token(t, sizeof t))
            return false;
        l.intero(v);
        // The number is read before the key is judged, so a foreign key still uses up its value
        // and the next line starts at its key word.
        if (chiave != nullptr && std::strcmp(t, chiave) != 0)
            v = ripiego;
        return true;
    };
    riga(nullptr, replaymemhack, 0);
    riga(nullptr, skyboxhack, 0);
    riga("NOAUTOCALIBRATIONHACK", noautocalibrationhack, 0);
    riga("FBOSTENCILHACK", fbostencilhack, -1);
    riga("DELAYSWAPHACK", delayswaphack, 1);
    // The four window numbers exist only when the switch is not 0, as scrivi_opzioni writes them;
    // reading them after a 0 would swallow the following lines.
    if (riga("RUNINWINDOWHACK", runinwindowhack, 0) && runinwindowhack != 0)
        for (int32_t& v : finestra)
            l.intero(v);
    if (l.token(t, sizeof t)) {
        for (float& v : shadowoffsetshack)
            l.reale(v);
        if (std::strcmp(t, "SHADOWOFFSETSHACK") != 0) {
            shadowoffsetshack[0] = 0.8f;
            shadowoffsetshack[1] = 1.0f;
            shadowoffsetshack[2] = shadowoffsetshack[3] = 0.0f;
        }
    }
    riga("EXTRAHACKFLAG", extrahackflag, 0);

    if (l.danneggiato())
        LOG_QUV(1, "config/opzioni.config: valore non leggibile, il resto resta invariato", 0);
    return true;
}

bool opzioni::scrivi_opzioni(std::FILE* f) const
{
    locale_c c;
    // Bounds the loops below to the 32 entries of the tables: 40 becomes 32, -3 becomes 0.
    int32_t modi = numero_modi < 0 ? 0 : (numero_modi > massimo_modi ? massimo_modi : numero_modi);
    bool ok = true;
    // A failure sticks in ok while the later calls go on. Errors that show only when the buffer is
    // flushed are caught by salva_config.
    auto scrivi = [f, &ok](const char* formato, auto... valori) {
        if (std::fprintf(f, formato, valori...) < 0)
            ok = false;
    };
    scrivi("CNFG\n\n");
    scrivi("CONFIG: QUV3OPTIONS\n");
    scrivi("VERSIONE: 1.0\n\n");
    scrivi("RESOLUTIONS: %d\n", modi);
    for (int i = 0; i < modi; ++i)
        scrivi("\t%d ", larghezze_modo[i]);
    scrivi("\n");
    for (int i = 0; i < modi; ++i)
        scrivi("\t%d ", altezze_modo[i]);
    scrivi("\n");
    scrivi("SCREENMODES:\n");
    scrivi("%d\n%d %d\n", modo_corrente, bit_colore, bit_profondita);
    scrivi("%d %d\n%d\n", campioni_multisample, riservati_video[0], riservati_video[1]);
    // Two decimals are all that survives a save of anisotropia: 1.234 returns as 1.23.
    scrivi("%d %1.2f\n", limite_texture, static_cast<double>(anisotropia));
    scrivi("%d %d\n\n", effetto_postprocessing, flag_video);
    scrivi("Kr8:\n%d\n%d %d\n%1.2f\n\n", passate_render, qualita_ombre, qualita_riflessi,
           static_cast<double>(fattore_lod));
    scrivi("SOUND:\n%1.2f %1.2f %1.2f %1.2f %1.2f\n\n", static_cast<double>(suono_piattaforma),
           static_cast<double>(volume_posizionale), static_cast<double>(volume_menu),
           static_cast<double>(volume_gara), static_cast<double>(volume_musica));
    scrivi("INPUT: %d\n", numero_tasti);
    for (codice_tasto k : tasti)
        scrivi(" %d", k);
    scrivi("\n%d\n%d\n", modo_controllo, numero_assi);
    scrivi("COMMANDS: %d\n", numero_comandi);
    for (const comando_asse& k : comandi) {
        scrivi("  %1.3f %1.3f %1.3f\n", static_cast<double>(k.risposta[0]), static_cast<double>(k.risposta[1]),
               static_cast<double>(k.risposta[2]));
        scrivi(" %d %d %1.2f %d %d\n", k.asse.minimo, k.asse.massimo, static_cast<double>(k.asse.fattore),
               k.asse.invertito, k.asse.asse);
    }
    scrivi("%1.2f %1.2f %1.5f %d\n", static_cast<double>(guadagno_forza), static_cast<double>(forma_forza),
           static_cast<double>(filtro_forza), ritardo_forza);
    scrivi("%d\n", anticipo_sterzo);
    scrivi("%1.5f\n\n", static_cast<double>(angolo_sterzo));
    scrivi("NETWORK:\n");
    scrivi("%s\n", nome_giocatore);
    // %x writes the code without a prefix, 3a7f9b2a for the default, and esadecimale reads it back
    // in base 16.
    scrivi("%d\n%d\n%d\n%x\n", piloti_ia_rete, giocatori_max, password_posti, codice_rete);
    scrivi("%d %d %d %d\n\n", scelta_rete, auto_dietro, auto_davanti, riservato_rete);
    scrivi("SIMULATION:\n%d %d\n\n", flag_simulazione, opzione_simulazione);
    scrivi("FEEDBACK:\n");
    scrivi("%1.3f %1.3f %1.3f %1.3f\n", static_cast<double>(larghezza_schermo_m),
           static_cast<double>(distanza_osservatore), static_cast<double>(separazione_stereo),
           static_cast<double>(fattore_vista));
    scrivi("%1.3f %1.3f\n", static_cast<double>(angolo_altoparlante_sx), static_cast<double>(distanza_altoparlante_sx));
    scrivi("%1.3f %1.3f\n", static_cast<double>(angolo_altoparlante_dx), static_cast<double>(distanza_altoparlante_dx));
    scrivi("%1.2f %1.2f\n\n", static_cast<double>(fattori_feedback[0]), static_cast<double>(fattori_feedback[1]));
    scrivi("GAME:\n");
    scrivi("%d\n%d %d\n", piloti_ia, scegli_posto, posto_partenza);
    scrivi("%1.2f %1.2f %1.2f %1.2f\n\n", static_cast<double>(lunghezza_prove),
           static_cast<double>(lunghezza_qualifica), static_cast<double>(lunghezza_gara),
           static_cast<double>(forza_ia));
    scrivi("REPLAYMEMHACK %d\n", replaymemhack);
    scrivi("SKYBOXHACK %d\n", skyboxhack);
    // From this line on the key words must equal the strings in leggi_opzioni to the letter, or
    // loading replaces the value with its fall-back.
    scrivi("NOAUTOCALIBRATIONHACK %d\n", noautocalibrationhack);
    scrivi("FBOSTENCILHACK %d\n", fbostencilhack);
    scrivi("DELAYSWAPHACK %d\n", delayswaphack);
    // Any non-zero switch is saved as 1, so 5 comes back as 1.
    if (runinwindowhack != 0)
        scrivi("RUNINWINDOWHACK 1 %d %d %d %d\n", finestra[0], finestra[1], finestra[2], finestra[3]);
    else
        scrivi("RUNINWINDOWHACK 0\n");
    scrivi("SHADOWOFFSETSHACK %f %f %f %f\n", static_cast<double>(shadowoffsetshack[0]),
           static_cast<double>(shadowoffsetshack[1]), static_cast<double>(shadowoffsetshack[2]),
           static_cast<double>(shadowoffsetshack[3]));
    scrivi("EXTRAHACKFLAG %d\n", extrahackflag);
    return ok;
}

bool opzioni::carica_serie_evento()
{
    esito_apertura esito;
    file* f = apri_lettura_config("serie_evento.config", &esito);
    if (f == nullptr)
        return false;
    lettore_token l(f->flusso);
    char t[64];
    bool ok = l.token(t, sizeof t) && inizia_per(t, "CNFG");
    if (!ok) {
        LOG_QUV(2, "tipo file errato", 0);
    } else {
        // Skips CONFIG:, SERIE_EVENTO, VERSIONE:, 1.0 and SERIECORRENTE:, five words that
        // salva_serie_evento must keep writing.
        l.salta(5);
        ok = l.token(serie_corrente, sizeof serie_corrente);
        l.salta();
        ok = ok && l.token(evento_corrente, sizeof evento_corrente);
    }
    rilascia(f);
    return ok;
}

bool opzioni::salva_serie_evento()
{
    return salva_config("serie_evento.config", [this](std::FILE* f) {
        // fprintf returns a negative number on failure, otherwise the count of characters written.
        // Both names must be single words, since the loader takes one token for each.
        return std::fprintf(f, "CNFG\n\nCONFIG: SERIE_EVENTO\nVERSIONE: 1.0\n\nSERIECORRENTE:  %s\nEVENTOCORRENTE: %s\n",
                            serie_corrente, evento_corrente) >= 0;
    });
}
