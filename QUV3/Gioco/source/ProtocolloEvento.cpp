// The event's network messages: the client's waits for the host's answers, the handling of each message
// during a step, and the sends at the end of a step.
//
// Every message from a peer is checked before it is read: its word count for its type and every index it
// carries. A malformed one is dropped with a level-2 line and the event goes on, so no peer can end
// another's event with one packet.
#include "CanaleEvento.h"

#include "CircuitoModello.h"
#include "Evento.h"
#include "KQ_Log.h"
#include "NetDevice.h"
#include "QUV3base.h"
#include "VeicoloModello.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// fallisci_rete throws this pointer itself, so a handler has to catch const char*. The other two
// strings go to the log and are never thrown here.
const char* const errore_rete = "errore di rete";
const char* const errore_pacchetto = "errore di pacchetto";
const char* const messaggio_scartato = "messaggio evento scartato";

// These counts cover the state that follows two leading words, so the checks in gestisci_messaggio
// add 2: a msg_dati_pilota needs 2 + 11 = 13 words, the other two kinds 2 + 7 = 9. They have to
// follow what the matching read and write methods of pilota and of the body handle.
constexpr int32_t parole_dati_pilota = 11;
constexpr int32_t parole_stato_gara = 7;
constexpr int32_t parole_stato_oggetto = 7;
// Either flag is enough for destinatari_stato to pass over a body without counting it.
constexpr uint32_t corpo_non_ostacolo = CORPO_RILEVA_RIPOSO | CORPO_CONGELATO;
// Both flags together are required before invia_stati_periodici sends a body as an object; that
// test also wants CORPO_CONGELATO clear.
constexpr uint32_t corpo_oggetto_inviato = CORPO_A_RIPOSO | CORPO_RILEVA_RIPOSO;

[[noreturn]] void fallisci_rete(const char* sorgente, int linea)
{
    scrivi_log(2, errore_rete, 0, sorgente, linea);
    throw errore_rete;
}
// A macro, so that the log line names the file and line of the failed call and not those of
// fallisci_rete.
#define FALLISCI_RETE() fallisci_rete(__FILE__, __LINE__)

// Returns void, which lets the void handlers below log and leave in one statement, return
// scarta(tipo).
void scarta(int tipo) { LOG_QUV(2, messaggio_scartato, tipo); }

bool vicino(int32_t a, int32_t b)
{
    // The subtraction is done in 64 bits because a time read from the net can be any 32-bit value,
    // and the difference of two such values can overflow int32_t. Both ends of the window count as
    // near.
    const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return d <= finestra_stati_ms && d >= -finestra_stati_ms;
}

// The next step of a wait: drop the pending message, take the next one, rest a moment.
void prossimo(canale_evento& c)
{
    if (!c.scarta_e_ricevi())
        FALLISCI_RETE();
    c.pausa();
}

// Run before each request, so that an answer still pending from an earlier exchange is not taken
// for the answer to the new one.
void svuota(canale_evento& c)
{
    if (!c.scarta_pendenti())
        FALLISCI_RETE();
}

// The code of a pending msg_rifiuto; a refusal that says 0, or says nothing, still refuses.
int leggi_rifiuto(canale_evento& c)
{
    // Opens and closes its own read, so the caller must not have one open on the message.
    registratore& r = c.inizia_lettura();
    const int codice = parole_rimaste(r) >= 1 ? r.leggi() : 0;
    c.fine_lettura();
    // Zero is kept out because attendi_ingresso returns the negated code: a refusal of 0 would
    // come back as 0, which reads as "slot 0 granted".
    return codice != 0 ? codice : codice_rifiuto::posto_occupato;
}

// The name comes from the host's descriptor and becomes one folder in a path. Empty names,
// separators and any ".." are refused: "pista1" passes, "../x" and also "a..b" do not.
bool nome_cartella_semplice(const char* n)
{
    return n[0] != '\0' && std::strchr(n, '/') == nullptr && std::strchr(n, '\\') == nullptr &&
           std::strstr(n, "..") == nullptr;
}

// Holds no state: each call goes to the global dispositivo_rete. The registratore handed out for
// reading and the one for writing are the same object, so the handlers take the words they need
// from a message before they begin an answer.
class canale_rete final : public canale_evento {
public:
    int modo() const override { return dispositivo_rete.modo; }
    int id_proprio() const override { return dispositivo_rete.id_proprio(); }
    bool aggiorna() override { return dispositivo_rete.aggiorna(); }
    int tipo_ricevuto() const override { return dispositivo_rete.tipo_ricevuto(); }
    int mittente_ricevuto() const override { return dispositivo_rete.mittente_ricevuto(); }
    registratore& inizia_lettura() override
    {
        dispositivo_rete.inizia_lettura();
        return dispositivo_rete;
    }
    void fine_lettura() override { dispositivo_rete.fine_lettura(); }
    bool scarta_e_ricevi() override { return dispositivo_rete.scarta_e_ricevi(); }
    bool scarta_pendenti() override { return dispositivo_rete.scarta_pendenti(); }
    registratore& inizia_scrittura() override
    {
        dispositivo_rete.inizia_scrittura();
        return dispositivo_rete;
    }
    bool invia(int tipo, int destinazione, int modo_invio) override
    {
        return dispositivo_rete.invia(tipo, destinazione, modo_invio);
    }
    bool invia_copia(int tipo, int destinazione, int modo_invio) override
    {
        return dispositivo_rete.invia_copia(tipo, destinazione, modo_invio);
    }
    void imposta_maschera(int id_giocatore, int mittente, bool attivo) override
    {
        dispositivo_rete.imposta_maschera(id_giocatore, mittente, attivo);
    }
    bool giocatore_presente(int id) const override { return dispositivo_rete.giocatore_presente(id); }
    const char* nome_giocatore(int id) const override { return dispositivo_rete.nome_giocatore(id); }
    // The waits poll in a loop; the millisecond of sleep keeps them from using a whole processor
    // core.
    void pausa() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

}  // namespace

canale_evento& canale_dispositivo()
{
    // Built at the first call and kept until the program ends, so the reference stays valid and
    // each caller gets the same channel.
    static canale_rete c;
    return c;
}

// Asks the host for its descriptor until one arrives or the tries run out, and returns a refusal
// code, or accettato. On several refusals d has already been filled, so the caller should look at
// the code before using it.
int richiedi_descrittore(canale_evento& c, descrittore_evento& d, const char* evento, const char* circuito)
{
    svuota(c);
    crono_timer& cronometro = cronometro_evento;
    // The timer starts already expired, so the first pass sends a request without waiting. Later
    // requests go out each time attesa_risposta_ms has passed; with 3 tries, they leave at about
    // 0, 1 and 2 periods and the wait gives up at about 3.
    cronometro.avvia(attesa_risposta_ms);
    int richieste = 0;
    for (;;) {
        // Player id 1 is the host, here and in the other waits; the same type from another peer is
        // passed over.
        if (c.tipo_ricevuto() == msg_descrittore_evento && c.mittente_ricevuto() == 1) {
            registratore& r = c.inizia_lettura();
            if (parole_rimaste(r) < 1) {
                scarta(msg_descrittore_evento);
            } else {
                // The first word is the host's verdict. A nonzero one is returned before the
                // descriptor is decoded, since a host with another protocol version may lay it out
                // differently.
                const int stato = r.leggi();
                if (stato != 0) {
                    c.fine_lettura();
                    return stato;
                }
                const bool letto = d.leggi_rete(r);
                c.fine_lettura();
                if (!letto)
                    return codice_rifiuto::altra_versione;
                // Of the host's simulation bits just the damage bit is merged into the local
                // flags; the others are left as they are.
                flag_simulazione |= d.bit_simulazione & SIMULAZIONE_DANNI;
                if (std::strcmp(d.nome_evento, evento) != 0)
                    return codice_rifiuto::altro_evento;
                if (!nome_cartella_semplice(d.nome_circuito))
                    return codice_rifiuto::circuito_diverso;
                char percorso[128];
                std::snprintf(percorso, sizeof percorso, "circuiti/%s/modelli/circuito.quvm", d.nome_circuito);
                // Opened and closed at once: this only tests that the circuit's model exists on
                // this machine. Its content is compared later, by checksum, when the join is
                // handled.
                std::FILE* f = std::fopen(percorso, "rb");
                if (f == nullptr)
                    return codice_rifiuto::circuito_diverso;
                std::fclose(f);
                (void)circuito;
                return codice_rifiuto::accettato;
            }
        }
        if (cronometro.tempo() >= attesa_risposta_ms) {
            if (richieste == tentativi_descrittore)
                return codice_rifiuto::nessuna_risposta;
            ++richieste;
            cronometro.avvia(0);
            registratore& w = c.inizia_scrittura();
            w.scrivi(versione_protocollo_evento);
            // The host demands two words in this request, then reads the second and ignores it.
            // Without it the request would be dropped as too short.
            w.scrivi(0);
            c.invia(msg_richiesta_evento, -1, invio_affidabile);
        }
        prossimo(c);
    }
}

// Clamps the option to 0..massimo_giocatori_evento, because the loops over player ids use the
// result as their top index into destinatari. An option of -3 gives 0, and a loop from there down
// to 2 does not run.
int32_t evento::massimo_giocatori() const
{
    const int32_t m = opzioni_correnti.giocatori_max;
    return m < 0 ? 0 : (m > massimo_giocatori_evento ? massimo_giocatori_evento : m);
}

// Asks whether a slot could be taken, without taking it: the host's answer reserves nothing, so a
// later attendi_ingresso can still be refused. A negative slot, or a copy that is not a client,
// gets 0 with no message sent. Silence until the timeout counts as an occupied slot.
int evento::verifica_posto(int32_t posto, int32_t password)
{
    canale_evento& c = *canale;
    if (posto < 0 || c.modo() != modo_rete_client)
        return 0;
    svuota(c);
    registratore& w = c.inizia_scrittura();
    w.scrivi(posto);
    // A slot past the local vehicles sends 0 instead of indexing outside the array; whether the
    // slot is free is for the host to decide.
    w.scrivi(posto < veicoli.numero ? static_cast<int32_t>(veicoli.voci[posto]->calcola_checksum(0)) : 0);
    w.scrivi(password);
    c.invia(msg_richiesta_posto, -1, invio_affidabile);
    cronometro_evento.avvia(0);
    for (;;) {
        // A message from anyone but the host becomes type 0, which matches no case, and is then
        // dropped by prossimo.
        const int tipo = c.mittente_ricevuto() == 1 ? c.tipo_ricevuto() : 0;
        if (tipo == msg_posto_libero) {
            c.inizia_lettura();
            c.fine_lettura();
            return codice_rifiuto::accettato;
        }
        if (cronometro_evento.tempo() > attesa_risposta_ms)
            return codice_rifiuto::posto_occupato;
        if (tipo == msg_rifiuto)
            return leggi_rifiuto(c);
        prossimo(c);
    }
}

// The join: the slot that the host gives this copy, or minus the refusal code.
int32_t evento::attendi_ingresso(int32_t posto, int32_t password)
{
    // Unlike verifica_posto, this does not test posto, which must already be a valid index into
    // veicoli.
    canale_evento& c = *canale;
    svuota(c);
    registratore& w = c.inizia_scrittura();
    // gestisci_ingresso reads these five words in exactly this order: slot, vehicle, circuit and
    // world checksums, password. A change here needs the same change there.
    w.scrivi(posto);
    w.scrivi(static_cast<int32_t>(veicoli.voci[posto]->calcola_checksum(0)));
    w.scrivi(circuito->checksum(0));
    w.scrivi(mondo->calcola_checksum(0));
    w.scrivi(password);
    c.invia(msg_ingresso_evento, -1, invio_affidabile);
    cronometro_evento.avvia(0);
    for (;;) {
        if (cronometro_evento.tempo() > attesa_risposta_ms)
            return -codice_rifiuto::posto_occupato;
        const int tipo = c.mittente_ricevuto() == 1 ? c.tipo_ricevuto() : 0;
        if (tipo == msg_rifiuto)
            return -leggi_rifiuto(c);
        if (tipo == msg_dati_pilota) {
            registratore& r = c.inizia_lettura();
            // Two words are enough because only owner and slot are used here; the ranking state
            // after them is left unread.
            if (parole_rimaste(r) >= 2) {
                const int32_t id = r.leggi();
                const int32_t dato = r.leggi();
                c.fine_lettura();
                // The host announces a join with an ordinary msg_dati_pilota, so data about other
                // players can arrive during the wait. Only a record that carries this copy's own
                // id, with a slot in range, is the grant.
                if (id == c.id_proprio() && dato >= 0 && dato < piloti.numero)
                    return dato;
            } else {
                scarta(tipo);
            }
        }
        prossimo(c);
    }
}

// Host and local copies apply the session themselves and announce it. A client ignores both
// arguments: it sends an empty request and applies whatever index and time the host answers.
// Returns 0 once a session is applied, 1 on timeout.
int evento::cambia_sessione(int32_t indice, tempo_mondo t)
{
    canale_evento& c = *canale;
    if (c.modo() != modo_rete_client) {
        applica_sessione(indice, t);
        invia_sessione();
        return 0;
    }
    svuota(c);
    c.inizia_scrittura();
    c.invia(msg_richiesta_sessione, -1, invio_affidabile);
    cronometro_evento.avvia(0);
    for (;;) {
        if (c.tipo_ricevuto() == msg_sessione && c.mittente_ricevuto() == 1) {
            registratore& r = c.inizia_lettura();
            if (parole_rimaste(r) >= 2) {
                const int32_t i = r.leggi();
                const int32_t tempo = r.leggi();
                c.fine_lettura();
                if (i >= 0 && i < descrittore.numero_sessioni) {
                    applica_sessione(i, tempo);
                    return 0;
                }
            }
            scarta(msg_sessione);
        }
        if (cronometro_evento.tempo() > attesa_risposta_ms)
            return 1;
        prossimo(c);
    }
}

void evento::scrivi_dati_pilota(registratore& w, int32_t posto) const
{
    // Owner, slot, then state: attendi_ingresso and the msg_dati_pilota case both rely on this
    // order.
    const pilota* p = piloti.voci[posto];
    w.scrivi(p->proprietario);
    w.scrivi(posto);
    p->scrivi_stato_classifica(w);
}

void evento::invia_dati_piloti(int destinazione)
{
    for (int32_t i = piloti.numero - 1; i >= 0; --i) {
        scrivi_dati_pilota(canale->inizia_scrittura(), i);
        canale->invia(msg_dati_pilota, destinazione, invio_affidabile);
    }
}

// msg_sessione carries the target time made even, plus one tick.
void evento::rispondi_sessione(int destinazione)
{
    registratore& w = canale->inizia_scrittura();
    w.scrivi(sessione);
    // Integer division drops the odd unit: a target of 1237 becomes 1236 before passo_mondo_ms is
    // added.
    w.scrivi(mondo->tempo_obiettivo() / 2 * 2 + passo_mondo_ms);
    canale->invia(msg_sessione, destinazione, invio_affidabile);
}

void evento::rispondi_rifiuto(int destinazione, int codice)
{
    canale->inizia_scrittura().scrivi(codice);
    canale->invia(msg_rifiuto, destinazione, invio_affidabile);
}

void evento::invia_sessione()
{
    if (canale->modo() == modo_rete_locale)
        return;
    // Session first, then one record per pilot, the same sequence a client gets when it asks with
    // msg_richiesta_sessione.
    rispondi_sessione(0);
    invia_dati_piloti(0);
}

void evento::controlla_rete()
{
    if (!canale->aggiorna())
        FALLISCI_RETE();
}

// Handles messages until the channel reports type 0. The read is opened and closed here, around
// the handler, so gestisci_messaggio may return at any point with words unread. A network failure
// throws out of the loop.
void evento::gestisci_messaggi()
{
    canale_evento& c = *canale;
    for (int tipo = c.tipo_ricevuto(); tipo != 0; tipo = c.tipo_ricevuto()) {
        const int mittente = c.mittente_ricevuto();
        gestisci_messaggio(tipo, mittente, c.inizia_lettura());
        c.fine_lettura();
        controlla_rete();
    }
}

void evento::gestisci_messaggio(int tipo, int mittente, registratore& r)
{
    const int modo = canale->modo();
    const bool ospite = modo == modo_rete_server;
    const bool client = modo == modo_rete_client;
    // Taken before any word is read, so the minimum counts below refer to the whole message.
    const int32_t parole = parole_rimaste(r);

    // The first switch judges who may send what: requests are meant for a host, and a client takes
    // the answers only from id 1. The second switch then checks and carries out each type.
    switch (tipo) {
    case msg_richiesta_evento:
    case msg_richiesta_posto:
    case msg_ingresso_evento:
    case msg_richiesta_sessione:
        if (!ospite) {
            LOG_QUV(2, errore_pacchetto, tipo);
            return;
        }
        break;
    case msg_sessione:
    case msg_descrittore_evento:
    case msg_rifiuto:
    case msg_posto_libero:
    case msg_dati_pilota:
        if (client && mittente != 1) {
            scarta(tipo);
            return;
        }
        break;
    default:
        break;
    }

    switch (tipo) {
    case msg_sessione: {
        if (!client)
            return;
        if (parole < 2)
            return scarta(tipo);
        const int32_t i = r.leggi();
        const int32_t t = r.leggi();
        if (i < 0 || i >= descrittore.numero_sessioni)
            return scarta(tipo);
        applica_sessione(i, t);
        return;
    }
    case msg_richiesta_evento: {
        if (parole < 2)
            return scarta(tipo);
        const int32_t versione = r.leggi();
        r.leggi();
        registratore& w = canale->inizia_scrittura();
        // The descriptor follows even when the version differs; the asker stops at the nonzero
        // first word.
        w.scrivi(versione == versione_protocollo_evento ? 0 : codice_rifiuto::altra_versione);
        descrittore.scrivi_rete(w);
        canale->invia(msg_descrittore_evento, mittente, invio_affidabile);
        return;
    }
    case msg_richiesta_posto: {
        if (parole < 3)
            return scarta(tipo);
        const int32_t posto = r.leggi();
        r.leggi();
        const int32_t password = r.leggi();
        // This only answers. The slot is assigned in gestisci_ingresso, so two clients can both be
        // told that the same slot is free and the first to join gets it.
        if (!posto_libero(posto))
            rispondi_rifiuto(mittente, codice_rifiuto::posto_occupato);
        else if (opzioni_correnti.password_posti != 0 && !controlla_password(password, posto))
            rispondi_rifiuto(mittente, codice_rifiuto::password_errata);
        else {
            canale->inizia_scrittura();
            canale->invia(msg_posto_libero, mittente, invio_affidabile);
        }
        return;
    }
    case msg_ingresso_evento:
        if (parole < 5)
            return scarta(tipo);
        gestisci_ingresso(mittente, r);
        return;
    case msg_richiesta_sessione:
        rispondi_sessione(mittente);
        invia_dati_piloti(mittente);
        return;
    case msg_dati_pilota: {
        // The host decides who owns each slot, so it takes no pilot records from others.
        if (ospite) {
            LOG_QUV(1, "attenzione!", mittente);
            return;
        }
        if (parole < 2 + parole_dati_pilota)
            return scarta(tipo);
        const int32_t id = r.leggi();
        const int32_t posto = r.leggi();
        if (posto < 0 || posto >= piloti.numero)
            return scarta(tipo);
        assegna_posto(id, posto);
        piloti.voci[posto]->leggi_stato_classifica(r);
        return;
    }
    case msg_stato_gara: {
        if (parole < 2 + parole_stato_gara)
            return scarta(tipo);
        const int32_t id = r.leggi();
        const int32_t posto = r.leggi();
        // The owner named in the record must be its sender: a peer reports laps for itself alone.
        if (posto < 0 || posto >= piloti.numero || id != mittente)
            return scarta(tipo);
        // The host gives slots only through a join: a lap record for a slot the sender does not hold
        // would hand it over.
        if (ospite && piloti.voci[posto]->proprietario != mittente)
            return scarta(tipo);
        assegna_posto(id, posto);
        piloti.voci[posto]->leggi_stato_locale(r);
        return;
    }
    case msg_stato_veicolo:
        // Only index and time are counted here. The length of a recorded vehicle state varies, so
        // gestisci_stato_veicolo checks the rest.
        if (parole < 2)
            return scarta(tipo);
        gestisci_stato_veicolo(mittente, r);
        return;
    case msg_stato_oggetto: {
        if (parole < 2 + parole_stato_oggetto)
            return scarta(tipo);
        const int32_t i = r.leggi();
        const int32_t t = r.leggi();
        if (i < 0 || i >= mondo->corpi.numero)
            return scarta(tipo);
        // A state too far from the world's present time is ignored without a log line.
        if (vicino(t, mondo->tempo()))
            mondo->corpi.voci[i]->leggi_stato(r);
        return;
    }
    default:
        return;
    }
}

void evento::gestisci_ingresso(int mittente, registratore& r)
{
    const int32_t posto = r.leggi();
    const int32_t controllo_veicolo = r.leggi();
    const int32_t controllo_circuito = r.leggi();
    const int32_t controllo_mondo = r.leggi();
    const int32_t password = r.leggi();
    if (opzioni_correnti.password_posti != 0 && !controlla_password(password, posto))
        return rispondi_rifiuto(mittente, codice_rifiuto::password_errata);
    // The slot is taken before the checksums are compared, and assegna_posto is called only if
    // posto_libero agrees. The indexing of veicoli just below relies on these two calls to turn
    // away a slot out of range.
    if (!posto_libero(posto) || !assegna_posto(mittente, posto))
        return rispondi_rifiuto(mittente, codice_rifiuto::posto_occupato);
    int codice = codice_rifiuto::accettato;
    // The first difference decides the code, in the order vehicle, circuit, world.
    if (controllo_veicolo != static_cast<int32_t>(veicoli.voci[posto]->calcola_checksum(0)))
        codice = codice_rifiuto::veicolo_diverso;
    else if (controllo_circuito != circuito->checksum(0))
        codice = codice_rifiuto::circuito_diverso;
    else if (controllo_mondo != mondo->calcola_checksum(0))
        codice = codice_rifiuto::mondo_diverso;
    if (codice != codice_rifiuto::accettato) {
        // Gives back the slot taken above; otherwise a refused player would keep it occupied.
        libera_posto(posto);
        return rispondi_rifiuto(mittente, codice);
    }
    scrivi_dati_pilota(canale->inizia_scrittura(), posto);
    canale->invia(msg_dati_pilota, 0, invio_affidabile);
}

void evento::gestisci_stato_veicolo(int mittente, registratore& r)
{
    (void)mittente;
    const int32_t i = r.leggi();
    const int32_t t = r.leggi();
    // Vehicle i is also body i of the world, so the index has to fit both arrays.
    if (i < 0 || i >= veicoli.numero || i >= mondo->corpi.numero)
        return scarta(msg_stato_veicolo);
    corpo_rigido_dy* v = mondo->corpi.voci[i];
    // Only bodies marked as replayed from the net accept a state; one simulated on this copy is
    // never overwritten by a peer.
    if (!(v->flag & RIPRODUZIONE_RETE) || !vicino(t, mondo->tempo()))
        return;
    if (v->parole_stato_registrato(r) > parole_rimaste(r))
        return scarta(msg_stato_veicolo);
    if (canale->modo() == modo_rete_server) {
        destinatari_stato(i);
        const int32_t id = i < piloti.numero ? piloti.voci[i]->proprietario : 0;
        // The host brings the mask for this vehicle's owner up to date with who is near it on the
        // ring: destinatari[3] = 1 switches that owner on for player 3, 0 switches it off. Ids
        // start at 2 because 1 is the host.
        for (int32_t k = massimo_giocatori(); k >= 2; --k)
            canale->imposta_maschera(k, id, destinatari[k] != 0);
    } else if (canale->modo() == modo_rete_client) {
        mondo->anticipa_orologio(t);
    }
    // The world time is read again here, since on a client anticipa_orologio may just have moved
    // it.
    v->leggi_stato_registrato(r, t, mondo->tempo());
}

// Fills the shared array destinatari with the players who should get this vehicle's state, found
// by walking the ring of bodies from it in both directions. Each call overwrites the last result,
// so use it before asking about another vehicle.
void evento::destinatari_stato(int32_t veicolo)
{
    std::memset(destinatari, 0, sizeof destinatari);
    // The host is marked in every case, even when the index is out of range.
    destinatari[1] = 1;
    if (veicolo < 0 || veicolo >= mondo->corpi.numero)
        return;
    const int32_t massimo = massimo_giocatori();
    corpo_rigido_dy* const v = mondo->corpi.voci[veicolo];
    auto segna = [&](const nodo* x) {
        // The cast requires that every node in this ring be a corpo_rigido_dy.
        const corpo_rigido_dy* c = static_cast<const corpo_rigido_dy*>(x);
        if (c->flag & corpo_non_ostacolo)
            return false;
        for (int32_t i = 0; i < piloti.numero && i < mondo->corpi.numero; ++i) {
            if (mondo->corpi.voci[i] == c) {
                const int32_t id = piloti.voci[i]->proprietario;
                // A pilot owned by the host, or by an id out of range, marks nobody but still
                // returns true, so it uses up one of the places in the count.
                if (id > 1 && id <= massimo)
                    destinatari[id] = 1;
                return true;
            }
        }
        return false;
    };
    // Each walk is bounded by the body count, so a broken ring cannot hold it.
    const int32_t limite = mondo->corpi.numero;
    const nodo* fine = v;
    int32_t contati = 0;
    int32_t visti = 0;
    for (const nodo* x = v->precedente; x != nullptr && x != v && contati < opzioni_correnti.auto_davanti &&
                                        visti < limite;
         x = x->precedente, ++visti) {
        // Remembers how far the first walk went, so that the second does not cover the same
        // bodies. In a ring v, B, C, D, E with auto_davanti = 2 and all of them pilots, the first
        // walk takes E and D; the second takes B and C at most and stops at D.
        fine = x;
        if (segna(x))
            ++contati;
    }
    contati = 0;
    visti = 0;
    for (const nodo* x = v->successivo; x != nullptr && x != v && x != fine &&
                                        contati < opzioni_correnti.auto_dietro && visti < limite;
         x = x->successivo, ++visti) {
        if (segna(x))
            ++contati;
    }
}

void evento::invia_cambi_direzione()
{
    if (canale->modo() == modo_rete_locale)
        return;
    for (int32_t i = piloti.numero - 1; i >= 0; --i) {
        // The flag is tested but not cleared here.
        if (piloti.voci[i]->gara.stato & stato_gara::cambiato_direzione) {
            scrivi_dati_pilota(canale->inizia_scrittura(), i);
            canale->invia(msg_dati_pilota, 0, invio_affidabile);
        }
    }
}

void evento::invia_stato_gara()
{
    for (int32_t i = piloti.numero - 1; i >= 0; --i) {
        const pilota* p = piloti.voci[i];
        // Remote pilots are skipped because their own copy reports them; sent from here, the
        // record would carry an owner that is not its sender and be dropped.
        if (p->tipo == pilota_remoto || !(p->gara.stato & stato_gara::cambiato_locale))
            continue;
        registratore& w = canale->inizia_scrittura();
        w.scrivi(p->proprietario);
        w.scrivi(i);
        p->scrivi_stato_locale(w);
        canale->invia(msg_stato_gara, -1, invio_affidabile);
    }
}

void evento::invia_stati_periodici()
{
    const int modo = canale->modo();
    if (modo == modo_rete_locale)
        return;
    const tempo_mondo t = mondo->tempo();
    const int32_t veicoli_mondo = veicoli.numero < mondo->corpi.numero ? veicoli.numero : mondo->corpi.numero;
    // Vehicle states go out only at world times that are multiples of 100: at 1300, but not at
    // 1310.
    if (t % 100 == 0) {
        for (int32_t i = veicoli_mondo - 1; i >= 0; --i) {
            corpo_rigido_dy* v = mondo->corpi.voci[i];
            if (v->flag & RIPRODUZIONE_RETE)
                continue;
            if (modo == modo_rete_server)
                destinatari_stato(i);
            registratore& w = canale->inizia_scrittura();
            w.scrivi(i);
            w.scrivi(t);
            v->registra_stato(w);
            if (modo != modo_rete_server) {
                canale->invia(msg_stato_veicolo, 0, invio_filtrato);
                continue;
            }
            // A client sends its state once; the host sends the one message written above to each
            // chosen player, so invia_copia has to leave it intact between calls.
            for (int32_t k = massimo_giocatori(); k >= 2; --k)
                if (destinatari[k])
                    canale->invia_copia(msg_stato_veicolo, k, invio_semplice);
        }
    }
    if (modo == modo_rete_server && t % 200 == 0 && mondo->corpi.numero > 0) {
        // One body per 200 ms, in turn: with 10 bodies, t = 1400 gives 7 and t = 2000 gives 0, so
        // a full round takes 2 seconds. A negative time gives a negative remainder, hence the sign
        // change where i is used: t = -600 gives -3, body 3.
        const int32_t i = (t / 200) % mondo->corpi.numero;
        corpo_rigido_dy* c = mondo->corpi.voci[i < 0 ? -i : i];
        // CORPO_CONGELATO is in the mask but not in the expected value, so the equality holds only
        // for a body with both required flags set and not frozen.
        if ((c->flag & (corpo_oggetto_inviato | CORPO_CONGELATO)) == corpo_oggetto_inviato) {
            registratore& w = canale->inizia_scrittura();
            w.scrivi(i < 0 ? -i : i);
            w.scrivi(t);
            c->scrivi_stato(w);
            canale->invia(msg_stato_oggetto, 0, invio_semplice);
        }
    }
}
