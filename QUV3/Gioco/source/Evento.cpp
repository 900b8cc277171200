// The event: construction from the circuit and the roster, the driver slots, the sessions and the 2 ms
// event step.
#include "Evento.h"

#include "CircuitoModello.h"
#include "KQ_Log.h"
#include "NetDevice.h"
#include "OstacoloModello.h"
#include "QUV3base.h"
#include "RegistratoreMemoria.h"
#include "Serie.h"
#include "VeicoloModello.h"

namespace {

// Thrown as a const char*, so a handler must catch that type or everything.
const char* const errore_evento = "niente evento!";

// A driver linked into a list is taken to be in the standings, the list that this class puts
// drivers into.
bool in_classifica(const pilota* p) { return !p->solo(); }

}  // namespace

evento::evento(registratore_memoria* memoria, circuito_modello* circuito_, piloti_scuderie* roster,
               const descrittore_evento& descrittore_)
    : oggetto(crea_etichetta("EVEN")),
      sessione(0),
      descrittore(descrittore_),
      veicoli(1),
      circuito(nullptr),
      mondo(nullptr),
      piloti(1),
      guida_ia(nullptr),
      canale(&canale_dispositivo()),
      destinatari{}
{
    elenco<veicolo_modello>* temporanei = nullptr;
    elenco<ostacolo_modello>* ostacoli = nullptr;
    try {
        const int32_t posti = circuito_->numero_box();
        const int32_t iscritti = roster != nullptr ? roster->numero : 0;
        // A circuit with 20 pit boxes and a roster of 24 gives 20 slots. A null roster counts as
        // empty and ends in the error below.
        const int32_t n = posti < iscritti ? posti : iscritti;
        if (n <= 0)
            ERRORE_FATALE("circuito con pitlane errata!", n);
        // The reference is taken before the member is set, so that rilascia_tutto gives back only
        // what was retained.
        oggetto::trattieni(circuito_);
        circuito = circuito_;

        temporanei = new elenco<veicolo_modello>(n);
        for (int32_t i = 0; i < n; ++i) {
            veicolo_modello* v = roster->elemento(i)->modello;
            // Vehicles and drivers are added in roster order, so one slot index serves both lists.
            veicoli.aggiungi(v);
            temporanei->aggiungi(v);
        }
        ostacoli = carica_ostacoli(circuito);
        mondo = new mondoQUV_modello(memoria, circuito, temporanei, ostacoli);
        for (int32_t i = 0; i < n; ++i)
            piloti.aggiungi(roster->elemento(i));
        rilascia(ostacoli);
        rilascia(temporanei);
    } catch (...) {
        rilascia(ostacoli);
        rilascia(temporanei);
        // The destructor does not run when a constructor throws, so the members filled so far are
        // released here.
        rilascia_tutto();
        LOG_QUV(2, errore_evento, 0);
        throw errore_evento;
    }
}

evento::~evento() { rilascia_tutto(); }

// Drivers leave the standings before the lists that hold them are emptied. The pointers are reset,
// so a second call finds nothing left to release.
void evento::rilascia_tutto()
{
    while (!classifica_sessione.vuota())
        classifica_sessione.rimuovi_pilota(classifica_sessione.primo_elemento());
    rilascia(mondo);
    mondo = nullptr;
    rilascia(circuito);
    circuito = nullptr;
    while (piloti.numero > 0)
        piloti.rimuovi(piloti.numero - 1);
    while (veicoli.numero > 0)
        veicoli.rimuovi(veicoli.numero - 1);
}

bool evento::modo_autorevole() const { return (canale->modo() & 1) != 0; }

// Gives each slot its role: the chosen one becomes local, the next free ones in index order get
// computer drivers, and the rest stay remote. With 6 slots, posto 2 and 3 computer drivers, slots
// 0, 1 and 3 are computer driven and 4 and 5 are remote. A negative posto leaves no local driver.
int evento::occupa_posto(int32_t posto, int32_t password)
{
    const opzioni& o = opzioni_correnti;
    const int modo = canale->modo();
    if (modo == modo_rete_client && posto >= 0) {
        if (posto < veicoli.numero) {
            // The answer may name another slot, which is then used. A negative one is returned
            // with its sign turned, before any slot has changed.
            const int32_t r = attendi_ingresso(posto, password);
            if (r < 0)
                return -r;
            posto = r;
        }
    }

    int32_t da_piazzare = 0;
    if (modo == modo_rete_server)
        da_piazzare = o.piloti_ia_rete;
    else if (modo != modo_rete_client)
        da_piazzare = o.piloti_ia;

    mondo->indice_locale = -1;
    for (int32_t i = 0; i < piloti.numero; ++i) {
        pilota* p = piloti.voci[i];
        // Unlinking first lets every role below start from a driver outside the list, so none is
        // linked twice.
        if (in_classifica(p))
            classifica_sessione.rimuovi_pilota(p);
        if (i == posto) {
            p->imposta_tipo(pilota_locale, circuito, &piloti);
            p->imposta_nome(o.nome_giocatore);
            p->proprietario = canale->id_proprio();
            classifica_sessione.aggiungi_pilota(p);
            if (i < mondo->corpi.numero)
                mondo->indice_locale = i;
        } else if (da_piazzare > 0) {
            --da_piazzare;
            p->imposta_tipo(pilota_ia, circuito, &piloti);
            p->imposta_nome(p->modello->nome_aggiuntivo);
            p->proprietario = -1;
            classifica_sessione.aggiungi_pilota(p);
        } else {
            p->imposta_tipo(pilota_remoto, circuito, &piloti);
            // Owner 0 marks an open remote slot, as posto_libero tests; it stays out of the
            // standings until assegna_posto adds it.
            p->proprietario = 0;
        }
    }
    return 0;
}

// Resets the clock and the world before the drivers and standings are prepared for the session.
void evento::applica_sessione(int32_t indice, tempo_mondo t)
{
    if (indice < 0 || indice >= descrittore.numero_sessioni)
        ERRORE_FATALE("errore!", indice);
    sessione = indice;
    mondo->avvia_orologio(t);
    mondo->azzera(t);
    mondo->imposta_giorno_ora(descrittore.giorno[indice], descrittore.ora[indice]);

    for (int32_t i = piloti.numero - 1; i >= 0; --i) {
        pilota* p = piloti.voci[i];
        if (p->tipo == pilota_locale && i < mondo->corpi.numero)
            mondo->indice_seguito = i;
        else if (p->tipo == pilota_remoto)
            p->modello->inizia_riproduzione(dispositivo_rete);
    }

    const uint32_t tipo = descrittore.tipo[indice];
    const int32_t giri = descrittore.giri[indice];
    const int32_t durata = descrittore.durata[indice];
    const float limite = descrittore.limite_velocita[indice];
    // Results carry over only where decisions are made, and only after the first session;
    // otherwise the records start cleared.
    if (modo_autorevole() && indice > 0)
        classifica_sessione.prosegui_sessione(circuito, tipo, giri, durata, limite);
    else
        classifica_sessione.inizia_sessione(circuito, tipo, giri, durata, limite);
}

// One step of the event. Messages come first, then lights, drivers and world, and last the
// standings, which need the positions the world has just computed.
void evento::passo()
{
    controlla_rete();
    gestisci_messaggi();

    for (int32_t i = piloti.numero - 1; i >= 0; --i) {
        const pilota* p = piloti.voci[i];
        // A remote driver whose player has left the channel has its slot opened again.
        if (p->tipo == pilota_remoto && p->proprietario != 0 && !canale->giocatore_presente(p->proprietario))
            libera_posto(i);
    }

    // The lights use the time before the world advances, while crossings are judged with the time
    // after it.
    classifica_sessione.aggiorna_semaforo(circuito, mondo->tempo());

    for (int32_t i = piloti.numero - 1; i >= 0; --i) {
        pilota* p = piloti.voci[i];
        p->passo(circuito);
        // Without a guide object, as after construction, or with one of these flags set, a
        // computer driver gets no driving input.
        if (guida_ia != nullptr && p->tipo == pilota_ia &&
            !(p->flag & (flag_pilota::in_menu | flag_pilota::sospeso | flag_pilota::attesa_griglia)))
            guida_ia->guida(i, p, circuito);
    }

    mondo->avanza();

    const tempo_mondo t = mondo->tempo();
    classifica_sessione.aggiorna_passaggi(circuito, t);
    if (modo_autorevole()) {
        classifica_sessione.direzione_gara(circuito, t, descrittore.regole[sessione]);
        invia_cambi_direzione();
    } else {
        invia_stato_gara();
    }
    // This clears the change marks, so it must stay behind the sends above.
    classifica_sessione.ordina_posizioni();
    invia_stati_periodici();
}

// Hands a remote slot to a player. It refuses a repeat by the same id, but a slot held by another
// id is not refused here; posto_libero is the test for that.
bool evento::assegna_posto(int32_t id, int32_t posto)
{
    if (posto < 0 || posto >= piloti.numero)
        return false;
    pilota* p = piloti.voci[posto];
    if (p->tipo != pilota_remoto || p->proprietario == id)
        return false;
    p->imposta_nome(canale->nome_giocatore(id));
    p->proprietario = id;
    // When the place is kept, a driver still in the standings retains its record and rank for the
    // new owner.
    const bool mantieni = (descrittore.tipo[sessione] & tipo_evento::mantieni_posto) != 0 ||
                          opzioni_correnti.password_posti != 0;
    if (!mantieni && in_classifica(p))
        classifica_sessione.rimuovi_pilota(p);
    if (!in_classifica(p)) {
        // The whole record is renewed because aggiungi_pilota clears it only from field 3 on.
        p->gara = record_gara();
        classifica_sessione.aggiungi_pilota(p);
    }
    return true;
}

void evento::libera_posto(int32_t posto)
{
    if (posto < 0 || posto >= piloti.numero)
        return;
    pilota* p = piloti.voci[posto];
    // Only the owner is cleared. The driver stays in the standings with its record, which is what
    // lets assegna_posto keep the place.
    if (p->tipo == pilota_remoto)
        p->proprietario = 0;
}

bool evento::posto_libero(int32_t posto) const
{
    if (posto < 0 || posto >= piloti.numero)
        return false;
    const pilota* p = piloti.voci[posto];
    return p->tipo == pilota_remoto && p->proprietario == 0;
}

bool evento::controlla_password(int32_t password, int32_t posto) const
{
    // The range is tested first, so an index outside the list is refused without reading it.
    return posto >= 0 && posto < piloti.numero && piloti.voci[posto]->codice == password;
}
