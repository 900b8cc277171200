// The event's messages on a scripted channel, no sockets: the host's answers to crafted requests, the
// client's waits and their time-outs on a hand clock, the recipients of vehicle states, the session time,
// and one table of malformed messages that are dropped while the event goes on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CircuitoModello.h"
#include "game/banco_evento.h"
#include "game/canale_finto.h"

namespace {

// The whole log is read again at each call and searched as plain text, so a match anywhere in it
// counts, whichever step wrote the line.
bool log_contiene(const std::string& testo)
{
    return cartella_temporanea::leggi("log/log.txt").find(testo) != std::string::npos;
}

// The words of a descriptor as they travel, without the status word that precedes them in an
// answer; callers put that word in front themselves. The words are copied out of the local buffer,
// and only the r.numero actually written are returned.
std::vector<int32_t> forma_rete(const descrittore_evento& d)
{
    int32_t parole[parole_messaggio_rete];
    registratore r;
    r.buffer_scrittura = parole;
    r.capacita = parole_messaggio_rete;
    d.scrivi_rete(r);
    return std::vector<int32_t>(parole, parole + r.numero);
}

class Protocollo : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the temporary folder exists
    // before the other members and outlives them.
    cartella_temporanea cartella;
    opzioni_evento opzioni;
    pezzi_evento pezzi;
    canale_finto canale;
    // Taken from pezzi by prepara and null until then; ricevi and ingresso dereference it, so
    // prepara must run first in a test.
    evento* e = nullptr;

    // The demo event of 8 slots on the scripted channel in that mode: on the host slot 0 local, slots 1
    // and 2 computer drivers, the rest free; each slot's password 100 + slot.
    void prepara(int modo, int32_t posto = 0)
    {
        prepara_contenuto_evento(true);
        pezzi.carica(8);
        pezzi.costruisci();
        e = pezzi.e;
        e->canale = &canale;
        canale.modo_rete = modo;
        // The host is player 1 and the client player 3. The tests use 4 as the foreign peer
        // because it is neither of them.
        canale.id = modo == modo_rete_server ? 1 : 3;
        opzioni_correnti.piloti_ia_rete = 2;
        opzioni_correnti.giocatori_max = 8;
        opzioni_correnti.auto_davanti = 4;
        opzioni_correnti.auto_dietro = 2;
        // The passwords differ from slot to slot, so a check against the wrong slot's password
        // shows up: slot 5 wants 105, and 104 belongs to slot 4.
        for (int i = 0; i < e->numero_posti(); ++i)
            e->pilota_posto(i)->codice = 100 + i;
        // Only the host takes a slot and starts the session here. On a client both calls send a
        // request and wait for an answer, and no answer is scripted yet.
        if (modo == modo_rete_server) {
            ASSERT_EQ(e->occupa_posto(posto, 0), 0);
            ASSERT_EQ(e->cambia_sessione(0, 0), 0);
        }
        // Whatever the preparation sent is forgotten, so the tests can count messages from zero.
        canale.inviati.clear();
    }
    // Hands the message to the event as one received during a step.
    void ricevi(int tipo, int mittente, std::vector<int32_t> parole)
    {
        canale.arriva(tipo, mittente, std::move(parole));
        e->passo();
        ASSERT_TRUE(canale.in_arrivo.empty());
        ASSERT_FALSE(canale.ha_pendente());
    }
    // The five words of a join: slot, vehicle, circuit and world checksums, password. The
    // checksums come from the test's own event, so they agree with the host until a test alters
    // them. The slot must exist, because its vehicle is looked up.
    std::vector<int32_t> ingresso(int32_t posto, int32_t password) const
    {
        return {posto, static_cast<int32_t>(e->veicoli.voci[posto]->calcola_checksum(0)), e->circuito->checksum(0),
                e->mondo->calcola_checksum(0), password};
    }
    // The refusal code, given only when exactly one refusal went out, to that destination, with a
    // single word. Anything else gives -1, which no case expects, so a duplicated or misdirected
    // refusal fails the comparison too.
    int rifiuto_inviato(int destinazione) const
    {
        const std::vector<messaggio_finto> r = canale.inviati_di_tipo(msg_rifiuto);
        if (r.size() != 1 || r[0].peer != destinazione || r[0].parole.size() != 1)
            return -1;
        return r[0].parole[0];
    }
};

// ---- The host's answers ----

TEST_F(Protocollo, TheDescriptorRequestIsAnsweredWithTheStatusOfItsVersion)
{
    prepara(modo_rete_server);
    // Version 1 is answered with status 0 and version 2 with status 2. The descriptor follows the
    // status in both answers, so a refused version still receives the full form.
    for (int32_t versione : {1, 2}) {
        canale.inviati.clear();
        ricevi(msg_richiesta_evento, 4, {versione, 0});
        const std::vector<messaggio_finto> r = canale.inviati_di_tipo(msg_descrittore_evento);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].peer, 4);
        EXPECT_EQ(r[0].modo_invio, invio_affidabile);
        std::vector<int32_t> atteso{versione == 1 ? 0 : 2};
        const std::vector<int32_t> forma = forma_rete(e->descrittore);
        atteso.insert(atteso.end(), forma.begin(), forma.end());
        EXPECT_EQ(r[0].parole, atteso) << versione;
    }
}

struct caso_posto {
    const char* nome;
    bool password_posti;
    int32_t posto;
    int32_t proprietario;  // set on the slot before the request; 0 leaves it
    int32_t password;
    int risposta;          // 113 free, else the refusal code
};

class ProtocolloPosto : public Protocollo, public ::testing::WithParamInterface<caso_posto> {};

TEST_P(ProtocolloPosto, TheSlotQueryIsAnsweredByTheSlotsStateAndThePasswordRule)
{
    const caso_posto& k = GetParam();
    prepara(modo_rete_server);
    // The password rule is set after prepara, in which the host takes slot 0 with password 0
    // although that slot's password is 100.
    opzioni_correnti.password_posti = k.password_posti;
    // With 0 the slot keeps what prepara gave it. The guard also keeps the out-of-range case from
    // dereferencing a driver for slot 8, which does not exist.
    if (k.proprietario != 0)
        e->pilota_posto(k.posto)->proprietario = k.proprietario;
    ricevi(msg_richiesta_posto, 4, {k.posto, 0, k.password});
    if (k.risposta == msg_posto_libero) {
        const std::vector<messaggio_finto> r = canale.inviati_di_tipo(msg_posto_libero);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].peer, 4);
        EXPECT_TRUE(r[0].parole.empty());
        EXPECT_TRUE(canale.inviati_di_tipo(msg_rifiuto).empty());
    } else {
        EXPECT_EQ(rifiuto_inviato(4), k.risposta);
        EXPECT_TRUE(canale.inviati_di_tipo(msg_posto_libero).empty());
    }
}

// Slots run from 0 to 7, so 8 is the first one outside; it is refused with 10 like a taken slot,
// not dropped. A taken slot gives 10 even with the right password 105, and a wrong password gives
// 11 only where the rule is on: 999 passes without it.
INSTANTIATE_TEST_SUITE_P(
    Casi, ProtocolloPosto,
    ::testing::Values(caso_posto{"libero", false, 5, 0, 0, msg_posto_libero},
                      caso_posto{"libero_password_ignorata", false, 5, 0, 999, msg_posto_libero},
                      caso_posto{"occupato", false, 5, 6, 105, 10},
                      caso_posto{"computer", false, 1, 0, 101, 10},
                      caso_posto{"locale", false, 0, 0, 100, 10},
                      caso_posto{"fuori", false, 8, 0, 0, 10},
                      caso_posto{"password_giusta", true, 5, 0, 105, msg_posto_libero},
                      caso_posto{"password_errata", true, 5, 0, 104, 11},
                      caso_posto{"occupato_con_password", true, 5, 6, 105, 10}),
    [](const ::testing::TestParamInfo<caso_posto>& i) { return std::string(i.param.nome); });

struct caso_ingresso {
    const char* nome;
    bool password_posti;
    int32_t proprietario;  // of slot 5 before the join
    // Entry i is added to word i + 1 of the join, since word 0 is the slot. {0, 0, 0, 1} turns
    // password 105 into 106 and leaves the checksums right.
    int32_t sposta[4];     // added to the vehicle, circuit and world values and to the password
    int risposta;          // 0 accepted
};

class ProtocolloIngresso : public Protocollo, public ::testing::WithParamInterface<caso_ingresso> {};

TEST_P(ProtocolloIngresso, TheJoinChecksPasswordSlotAndDataInOrderFreeingTheSlotOnAFailedCheck)
{
    const caso_ingresso& k = GetParam();
    prepara(modo_rete_server);
    opzioni_correnti.password_posti = k.password_posti;
    // Written in every case, unlike in the slot query test, because 0 here means a free slot and
    // the failure branch compares the owner with this same value.
    e->pilota_posto(5)->proprietario = k.proprietario;
    std::vector<int32_t> parole = ingresso(5, 105);
    for (int i = 0; i < 4; ++i)
        parole[i + 1] += k.sposta[i];
    ricevi(msg_ingresso_evento, 4, parole);
    if (k.risposta == 0) {
        EXPECT_TRUE(canale.inviati_di_tipo(msg_rifiuto).empty());
        const std::vector<messaggio_finto> r = canale.inviati_di_tipo(msg_dati_pilota);
        ASSERT_GE(r.size(), 1u);
        // The accepted join is announced with a driver record addressed to peer 0, not to player 4
        // alone. Its first two words are the new owner and the slot.
        EXPECT_EQ(r[0].peer, 0);
        ASSERT_EQ(r[0].parole.size(), 13u);
        EXPECT_EQ(r[0].parole[0], 4);
        EXPECT_EQ(r[0].parole[1], 5);
        EXPECT_EQ(e->pilota_posto(5)->proprietario, 4);
    } else {
        EXPECT_EQ(rifiuto_inviato(4), k.risposta);
        EXPECT_TRUE(canale.inviati_di_tipo(msg_dati_pilota).empty());
        // A join refused on its data must leave slot 5 free again with owner 0, and one refused
        // because the slot is taken must leave owner 6 in place.
        EXPECT_EQ(e->pilota_posto(5)->proprietario, k.proprietario);
    }
}

// The rows with two faults fix the order of the checks: password (11), slot (10), vehicle (6),
// circuit (7), world (8). For example, a slot owned by 6 together with password 106 answers 11,
// not 10. The circuit row uses -1, so a smaller value is refused as well as a larger one.
INSTANTIATE_TEST_SUITE_P(
    Casi, ProtocolloIngresso,
    ::testing::Values(caso_ingresso{"accettato", false, 0, {0, 0, 0, 0}, 0},
                      caso_ingresso{"password_ignorata", false, 0, {0, 0, 0, 7}, 0},
                      caso_ingresso{"password_giusta", true, 0, {0, 0, 0, 0}, 0},
                      caso_ingresso{"password_errata", true, 0, {0, 0, 0, 1}, 11},
                      caso_ingresso{"password_prima_del_posto", true, 6, {0, 0, 0, 1}, 11},
                      caso_ingresso{"occupato", false, 6, {0, 0, 0, 0}, 10},
                      caso_ingresso{"veicolo", false, 0, {1, 0, 0, 0}, 6},
                      caso_ingresso{"veicolo_prima_del_circuito", false, 0, {1, 1, 1, 0}, 6},
                      caso_ingresso{"circuito", false, 0, {0, -1, 0, 0}, 7},
                      caso_ingresso{"circuito_prima_del_mondo", false, 0, {0, 1, 1, 0}, 7},
                      caso_ingresso{"mondo", false, 0, {0, 0, 1, 0}, 8}),
    [](const ::testing::TestParamInfo<caso_ingresso>& i) { return std::string(i.param.nome); });

TEST_F(Protocollo, TheSessionRequestGetsTheSessionThenEveryDriverFromTheLastSlot)
{
    prepara(modo_rete_server);
    ricevi(msg_richiesta_sessione, 4, {});
    // One session message and one driver record for each of the 8 slots, free ones included.
    ASSERT_EQ(canale.inviati.size(), 9u);
    EXPECT_EQ(canale.inviati[0].tipo, msg_sessione);
    EXPECT_EQ(canale.inviati[0].peer, 4);
    for (int i = 0; i < 8; ++i) {
        const messaggio_finto& m = canale.inviati[1 + i];
        EXPECT_EQ(m.tipo, msg_dati_pilota);
        EXPECT_EQ(m.peer, 4);
        ASSERT_EQ(m.parole.size(), 13u);
        // The records run from slot 7 down to slot 0, so message 8 is slot 0 and message 7 is slot
        // 1, as the last two checks rely on.
        EXPECT_EQ(m.parole[1], 7 - i);
    }
    EXPECT_EQ(canale.inviati[8].parole[0], 1) << "slot 0 is the host's";
    EXPECT_EQ(canale.inviati[7].parole[0], -1) << "slot 1 a computer driver";
}

// The host's target 1001 or 1000 goes out as 1002; the client starts its world there.
TEST_F(Protocollo, TheSessionTimeIsTheTargetMadeEvenPlusOneTickOnBothSides)
{
    // One event plays both sides: the channel's mode is switched to host for the answer and to
    // client for the wait.
    prepara(modo_rete_server);
    for (int32_t obiettivo : {1001, 1000, 0}) {
        // Set again in each round, because the client half below leaves the channel in client
        // mode.
        canale.modo_rete = modo_rete_server;
        e->mondo->avvia_orologio(obiettivo);
        ASSERT_EQ(e->mondo->tempo_obiettivo(), obiettivo);
        canale.inviati.clear();
        ricevi(msg_richiesta_sessione, 4, {});
        ASSERT_FALSE(canale.inviati.empty());
        // A copy, not a reference: the client half sends its own request, which changes the list
        // of sent messages.
        const messaggio_finto sessione = canale.inviati[0];
        // The target loses its odd unit and gains one tick of 2: 1001 becomes 1000 and then 1002,
        // 1000 becomes 1002, 0 becomes 2.
        const int32_t atteso = obiettivo == 0 ? 2 : 1002;
        ASSERT_EQ(sessione.parole, (std::vector<int32_t>{0, atteso}));

        canale.modo_rete = modo_rete_client;
        canale.risposta = [&](canale_finto& c, const messaggio_finto& m) {
            if (m.tipo == msg_richiesta_sessione)
                c.arriva(msg_sessione, 1, sessione.parole);
        };
        // Session 2 is asked for, but the host's answer names session 0 and that index is the one
        // taken.
        ASSERT_EQ(e->cambia_sessione(2, 5), 0);
        // The answer holds references to this round's locals, so it is removed before they go out
        // of scope.
        canale.risposta = nullptr;
        EXPECT_EQ(e->sessione, 0) << "the client takes the host's index";
        EXPECT_EQ(e->mondo->tempo(), atteso);
        EXPECT_EQ(e->mondo->tempo() % 2, 0);
        // The start lies after the target by at most one tick: 1 beyond 1001, 2 beyond 1000 and
        // beyond 0.
        EXPECT_GT(e->mondo->tempo(), obiettivo);
        EXPECT_LE(e->mondo->tempo(), obiettivo + 2);
    }
}

// ---- The client's waits ----

TEST_F(Protocollo, EachWaitGivesUpOnTheHandClock)
{
    prepara(modo_rete_client);
    // A copy, so the request works on its own record and not on the event's descriptor.
    descrittore_evento d = e->descrittore;
    EXPECT_EQ(richiedi_descrittore(canale, d, "86_tribute", "demo"), 1);
    const std::vector<messaggio_finto> richieste = canale.inviati_di_tipo(msg_richiesta_evento);
    // The request is repeated every 2000 ms, at 0, 2000 and 4000, and given up after the third
    // wait at about 6000. The 20 ms allowed beyond that cover the step in which the wait notices
    // the time.
    ASSERT_EQ(richieste.size(), 3u);
    for (size_t i = 0; i < richieste.size(); ++i) {
        EXPECT_EQ(richieste[i].parole, (std::vector<int32_t>{1, 0}));
        EXPECT_EQ(richieste[i].peer, -1);
        EXPECT_EQ(richieste[i].orologio, static_cast<int32_t>(2000 * i));
    }
    EXPECT_GE(orologio_finto(), 6000);
    EXPECT_LE(orologio_finto(), 6020);

    // The hand clock and the list of sent messages are put back before each wait, so each is
    // measured from zero and its messages are counted alone.
    canale.inviati.clear();
    orologio_finto() = 0;
    // A silent host gives 10, the same result as a taken slot. Unlike the descriptor request, the
    // query is sent once and not repeated.
    EXPECT_EQ(e->verifica_posto(5, 105), 10);
    ASSERT_EQ(canale.inviati.size(), 1u);
    EXPECT_EQ(canale.inviati[0].tipo, msg_richiesta_posto);
    EXPECT_EQ(canale.inviati[0].parole, (std::vector<int32_t>{5, 0, 105}));
    EXPECT_GT(orologio_finto(), 2000);
    EXPECT_LE(orologio_finto(), 2020);

    canale.inviati.clear();
    orologio_finto() = 0;
    EXPECT_EQ(e->occupa_posto(5, 105), 10);
    ASSERT_EQ(canale.inviati.size(), 1u);
    EXPECT_EQ(canale.inviati[0].tipo, msg_ingresso_evento);
    EXPECT_EQ(canale.inviati[0].parole, ingresso(5, 105));
    // The slot may become local only on the host's record, so a join without an answer must leave
    // it as it was.
    EXPECT_NE(e->pilota_posto(5)->tipo, pilota_locale);

    canale.inviati.clear();
    orologio_finto() = 0;
    // A session change without an answer reports 1 and, like the query, sends its request only
    // once.
    EXPECT_EQ(e->cambia_sessione(0, 0), 1);
    ASSERT_EQ(canale.inviati.size(), 1u);
    EXPECT_EQ(canale.inviati[0].tipo, msg_richiesta_sessione);
    EXPECT_TRUE(canale.inviati[0].parole.empty());
}

TEST_F(Protocollo, TheClientsWaitsTakeTheHostsAnswersAndDropTheRest)
{
    prepara(modo_rete_client);
    // Query: another peer's answer and other types are dropped; the host's refusal 0 still refuses.
    canale.risposta = [](canale_finto& c, const messaggio_finto& m) {
        // The channel calls this for whatever is sent, so other types must not trigger the
        // scripted answers.
        if (m.tipo != msg_richiesta_posto)
            return;
        // If the free answer from player 4 were believed, the query would return 0. The vehicle
        // state after it checks that a type the wait does not look for does not end it.
        c.arriva(msg_posto_libero, 4, {});
        c.arriva(msg_stato_veicolo, 1, {0, 0});
        // Code 0 would read as success to the caller of verifica_posto, so a refusal carrying it
        // has to come back as 10.
        c.arriva(msg_rifiuto, 1, {0});
    };
    EXPECT_EQ(e->verifica_posto(5, 0), 10);
    canale.risposta = [](canale_finto& c, const messaggio_finto& m) {
        if (m.tipo == msg_richiesta_posto)
            c.arriva(msg_rifiuto, 1, {11});
    };
    // A refusal code other than 0 is passed on unchanged.
    EXPECT_EQ(e->verifica_posto(5, 0), 11);
    canale.risposta = [](canale_finto& c, const messaggio_finto& m) {
        if (m.tipo == msg_richiesta_posto)
            c.arriva(msg_posto_libero, 1, {});
    };
    EXPECT_EQ(e->verifica_posto(5, 0), 0);
    canale.inviati.clear();
    // With slot -1 there is nothing to ask: the result is 0 at once and no message leaves.
    EXPECT_EQ(e->verifica_posto(-1, 0), 0);
    EXPECT_TRUE(canale.inviati.empty());

    // Join: another player's record is consumed, ours names the slot, which becomes local.
    canale.risposta = [](canale_finto& c, const messaggio_finto& m) {
        if (m.tipo != msg_ingresso_evento)
            return;
        // Both records have the full 13 words. The first gives slot 2 to player 4; the second
        // gives slot 6 to player 3, which is this client.
        std::vector<int32_t> altro(13, 0), nostro(13, 0);
        altro[0] = 4;
        altro[1] = 2;
        nostro[0] = 3;
        nostro[1] = 6;
        c.arriva(msg_dati_pilota, 1, altro);
        c.arriva(msg_dati_pilota, 1, nostro);
    };
    // Slot 5 is asked for but the record names slot 6: the host's answer decides which slot
    // becomes local.
    ASSERT_EQ(e->occupa_posto(5, 0), 0);
    EXPECT_EQ(e->pilota_posto(6)->tipo, pilota_locale);
    EXPECT_EQ(e->pilota_posto(6)->proprietario, 3);
    EXPECT_EQ(e->mondo->indice_locale, 6);
    for (int i = 0; i < e->numero_posti(); ++i)
        if (i != 6)
            EXPECT_EQ(e->pilota_posto(i)->tipo, pilota_remoto) << i;
}

// A descriptor that the network reader refuses, or that names another event or no plain circuit folder.
TEST_F(Protocollo, TheDescriptorAnswerIsCheckedBeforeItIsTaken)
{
    prepara(modo_rete_client);
    descrittore_evento host = e->descrittore;
    // The damage bit and one session rule are changed so that the answer differs from a default
    // record. The first must reach the receiver's flags, while the rule 7 must not reach its
    // descriptor.
    host.bit_simulazione = SIMULAZIONE_DANNI;
    host.regole[0][2] = 7;
    // The expected results: 0 taken, 2 the status sent by the host, 5 another event, 7 a circuit
    // name that cannot be used. The last covers a separator, "..", an empty name and a plain name
    // with no such folder.
    struct caso {
        const char* nome;
        int32_t stato;
        const char* evento;
        const char* circuito;
        int atteso;
    } casi[] = {
        {"giusto", 0, "86_tribute", "demo", 0},  {"altra_versione", 2, "86_tribute", "demo", 2},
        {"altro_evento", 0, "altro", "demo", 5}, {"barra", 0, "86_tribute", "de/mo", 7},
        {"punti", 0, "86_tribute", "..", 7},     {"vuoto", 0, "86_tribute", "", 7},
        {"mancante", 0, "86_tribute", "nessuno", 7},
    };
    for (const caso& k : casi) {
        descrittore_evento mandato = host;
        std::snprintf(mandato.nome_evento, sizeof mandato.nome_evento, "%s", k.evento);
        std::snprintf(mandato.nome_circuito, sizeof mandato.nome_circuito, "%s", k.circuito);
        // The status word goes first and the descriptor's form after it, in the layout the host
        // uses in its answer.
        std::vector<int32_t> parole{k.stato};
        const std::vector<int32_t> forma = forma_rete(mandato);
        parole.insert(parole.end(), forma.begin(), forma.end());
        canale.risposta = [&](canale_finto& c, const messaggio_finto& m) {
            if (m.tipo == msg_richiesta_evento) {
                c.arriva(msg_descrittore_evento, 4, parole);  // not the host: dropped
                c.arriva(msg_descrittore_evento, 1, parole);
            }
        };
        // The flags are global, so they are cleared for each case; the damage bit seen afterwards
        // can then only come from the accepted answer.
        flag_simulazione = 0;
        descrittore_evento d{};
        d.imposta_predefiniti();
        EXPECT_EQ(richiedi_descrittore(canale, d, "86_tribute", "demo"), k.atteso) << k.nome;
        if (k.atteso == 0) {
            EXPECT_EQ(d.numero_sessioni, host.numero_sessioni);
            for (int s = 0; s < d.numero_sessioni; ++s) {
                EXPECT_EQ(d.giri[s], host.giri[s]);
                EXPECT_EQ(d.durata[s], host.durata[s]);
                // The rules must be 0 in every session, including the one the host set to 7,
                // whereas laps and durations must match the host's.
                for (int j = 0; j < descrittore_evento::regole_sessione; ++j)
                    EXPECT_EQ(d.regole[s][j], 0u);
            }
            EXPECT_EQ(flag_simulazione & SIMULAZIONE_DANNI, SIMULAZIONE_DANNI);
        }
    }
    // The accepted case leaves the damage bit in the global flags; it is cleared here so that it
    // does not carry over.
    flag_simulazione = 0;

    // A form whose event name is longer than the record holds: refused, nothing written.
    std::vector<int32_t> lungo{0, 40};
    for (int i = 0; i < 10; ++i)
        lungo.push_back(0x41414141);
    canale.risposta = [&](canale_finto& c, const messaggio_finto& m) {
        if (m.tipo == msg_richiesta_evento)
            c.arriva(msg_descrittore_evento, 1, lungo);
    };
    descrittore_evento d{};
    d.imposta_predefiniti();
    const descrittore_evento prima = d;
    EXPECT_EQ(richiedi_descrittore(canale, d, "86_tribute", "demo"), 2);
    EXPECT_EQ(std::memcmp(&d, &prima, sizeof d), 0);
}

// ---- Recipients of vehicle states ----

// The world's bodies 0-7 relinked as a ring in the given track order, the first one leading; the world's
// own links are given back by the returned object.
struct anello_salvato {
    // Entry i of the three lists belongs to the same body: the body, its old previous link and its
    // old next link.
    std::vector<nodo*> corpi, precedenti, successivi;
    // Writes into the bodies, so the object has to be destroyed while the world still exists.
    ~anello_salvato()
    {
        for (size_t i = 0; i < corpi.size(); ++i) {
            corpi[i]->precedente = precedenti[i];
            corpi[i]->successivo = successivi[i];
        }
    }
};

// Relinks the listed bodies and returns the object that undoes it. The caller must keep the
// result: if it were discarded, the old links would come back at once. The order must hold valid
// body indexes without repeats.
std::unique_ptr<anello_salvato> anello(evento* e, const std::vector<int>& ordine)
{
    auto salvato = std::make_unique<anello_salvato>();
    // The links of all the world's bodies are saved, not only of those listed, so giving them back
    // does not depend on the order passed in.
    for (int i = 0; i < e->mondo->corpi.numero; ++i) {
        corpo_rigido_dy* c = e->mondo->corpi.voci[i];
        salvato->corpi.push_back(c);
        salvato->precedenti.push_back(c->precedente);
        salvato->successivi.push_back(c->successivo);
    }
    const int n = static_cast<int>(ordine.size());
    for (int j = 0; j < n; ++j) {
        corpo_rigido_dy* c = e->mondo->corpi.voci[ordine[j]];
        // Adding n before the remainder keeps the index from going negative: with 8 bodies, j = 0
        // gives 7, so the last car comes before the leader and the ring is closed.
        c->precedente = e->mondo->corpi.voci[ordine[(j + n - 1) % n]];
        c->successivo = e->mondo->corpi.voci[ordine[(j + 1) % n]];
    }
    return salvato;
}

struct caso_destinatari {
    const char* nome;
    // Cars counted ahead and behind, and the highest player id that may be marked.
    int32_t davanti, dietro, massimo;
    std::vector<int> ordine;   // track order of the slots, leader first
    // The slot whose state is to be distributed, an index into the bodies and not a place in the
    // order.
    int veicolo;
    int ostacolo;              // slot whose body is marked as an obstacle, -1 none
    std::vector<int> segnati;  // player ids marked, ascending
};

class ProtocolloDestinatari : public Protocollo, public ::testing::WithParamInterface<caso_destinatari> {};

// Slot i is driven by player i + 1 (slot 0 by the host), except slot 6 by 64 and slot 7 by 65.
TEST_P(ProtocolloDestinatari, MarkTheDriversOfTheNearestCarsAndAlwaysTheHost)
{
    const caso_destinatari& k = GetParam();
    prepara(modo_rete_server);
    // Player ids differ from slot indexes, so mixing the two up is noticed. Ids 64 and 65 stand on
    // the two sides of the highest id that can be marked.
    for (int i = 0; i < 8; ++i)
        e->pilota_posto(i)->proprietario = i == 6 ? 64 : (i == 7 ? 65 : i + 1);
    opzioni_correnti.auto_davanti = k.davanti;
    opzioni_correnti.auto_dietro = k.dietro;
    opzioni_correnti.giocatori_max = k.massimo;
    const auto salvato = anello(e, k.ordine);
    if (k.ostacolo >= 0)
        e->mondo->corpi.voci[k.ostacolo]->flag |= CORPO_RILEVA_RIPOSO;
    e->destinatari_stato(k.veicolo);
    std::vector<int> segnati;
    // Ids 0 to 64 are read; player 65 has no entry to look at, and 0 must stay unmarked too.
    for (int id = 0; id <= 64; ++id)
        if (e->destinatari[id])
            segnati.push_back(id);
    EXPECT_EQ(segnati, k.segnati);
}

// First row: ahead of slot 3 are slots 2 and 1, players 3 and 2; behind is slot 4, player 5;
// player 1 is added as host and the car's own driver 4 is left out. With 20 each way the count
// covers the whole ring, yet player 3, who drives slot 2, stays out. A maximum of 100 admits 64
// but not 65. The host stays marked even when the car is its own, as for slot 0.
INSTANTIATE_TEST_SUITE_P(
    Casi, ProtocolloDestinatari,
    ::testing::Values(
        caso_destinatari{"due_davanti_uno_dietro", 2, 1, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 3, -1, {1, 2, 3, 5}},
        caso_destinatari{"ostacolo_saltato", 2, 1, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 3, 2, {1, 2, 5}},
        caso_destinatari{"oltre_il_massimo", 2, 1, 3, {0, 1, 2, 3, 4, 5, 6, 7}, 3, -1, {1, 2, 3}},
        caso_destinatari{"intorno_al_capo", 1, 2, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 0, -1, {1, 2, 3}},
        caso_destinatari{"solo_dietro", 0, 2, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 3, -1, {1, 5, 6}},
        caso_destinatari{"ordine_mescolato", 1, 1, 8, {5, 2, 7, 0, 4, 1, 3, 6}, 4, -1, {1, 2}},
        caso_destinatari{"giro_intero", 20, 20, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 2, -1, {1, 2, 4, 5, 6}},
        caso_destinatari{"massimo_oltre_64", 20, 20, 100, {0, 1, 2, 3, 4, 5, 6, 7}, 2, -1, {1, 2, 4, 5, 6, 64}},
        caso_destinatari{"massimo_uno", 20, 20, 1, {0, 1, 2, 3, 4, 5, 6, 7}, 2, -1, {1}}),
    [](const ::testing::TestParamInfo<caso_destinatari>& i) { return std::string(i.param.nome); });

// A client's state sets, for players 8 down to 2, whether each receives that client's later states.
TEST_F(Protocollo, AClientsVehicleStateSetsTheReceiveMasksFromItsRecipients)
{
    prepara(modo_rete_server);
    opzioni_correnti.auto_davanti = 1;
    opzioni_correnti.auto_dietro = 1;
    // Slots 3 to 7 go to players 4 to 8, so slot 4, whose state is sent below, belongs to sender
    // 5.
    for (int i = 3; i < 8; ++i)
        e->pilota_posto(i)->proprietario = i + 1;
    // Not const, unlike in the other tests, because the links are given back by hand before the
    // world is stepped again.
    auto salvato = anello(e, {0, 1, 2, 3, 4, 5, 6, 7});
    // The state must be for a car played back from the network, the kind whose states come from
    // its player and not from the host's own sending.
    ASSERT_TRUE(e->veicoli.voci[4]->flag & RIPRODUZIONE_RETE);
    int32_t parole[parole_messaggio_rete];
    registratore r;
    r.buffer_scrittura = parole;
    r.capacita = parole_messaggio_rete;
    r.tipo = tipo_registratore_rete;
    r.dettaglio = dettaglio_registratore_completo;
    // The message is the slot, then the time, then the recorded state. A time 1000 ahead lies
    // inside the accepted span of less than 2000.
    r.scrivi(4);
    r.scrivi(e->mondo->tempo() + 1000);
    e->veicoli.voci[4]->registra_stato(r);
    std::vector<int32_t> stato(parole, parole + r.numero);
    // The message goes straight to the handler instead of through ricevi, so no step runs on the
    // relinked ring. aggiorna has to come before the read is opened, and fine_lettura closes it.
    canale.arriva(msg_stato_veicolo, 5, stato);
    canale.aggiorna();
    e->gestisci_messaggio(msg_stato_veicolo, 5, canale.inizia_lettura());
    canale.fine_lettura();
    // The world's own links must be back before ricevi below runs steps.
    salvato.reset();
    // Seven masks, for players 8 down to 2; player 1 is the host and gets none.
    ASSERT_EQ(canale.maschere.size(), 7u);
    for (int j = 0; j < 7; ++j) {
        const int k = 8 - j;
        EXPECT_EQ(canale.maschere[j].giocatore, k);
        EXPECT_EQ(canale.maschere[j].mittente, 5);
        // With one car each way around slot 4, slot 3 (player 4) and slot 5 (player 6) receive.
        // Sender 5 is switched off for its own states.
        EXPECT_EQ(canale.maschere[j].attivo, k == 4 || k == 6) << k;  // slots 3 and 5
    }

    // 2000 ms away from the world time: ignored.
    canale.maschere.clear();
    // A distance of exactly 2000 is already outside, on both sides. The world time is read again
    // for the second message because ricevi has stepped the world in between.
    stato[1] = e->mondo->tempo() + 2000;
    ricevi(msg_stato_veicolo, 5, stato);
    stato[1] = e->mondo->tempo() - 2000;
    ricevi(msg_stato_veicolo, 5, stato);
    EXPECT_TRUE(canale.maschere.empty());
}

// The host sends each of its own cars' states only to their recipients, none with a maximum of 1.
class ProtocolloCopie : public Protocollo, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ProtocolloCopie, TheHostSendsItsCarsStatesAsCopiesToTheRecipients)
{
    const int32_t massimo = GetParam();
    prepara(modo_rete_server);
    opzioni_correnti.giocatori_max = massimo;
    // Eight each way covers the whole ring, so distance excludes nobody and only the owners and
    // the maximum decide.
    opzioni_correnti.auto_davanti = 8;
    opzioni_correnti.auto_dietro = 8;
    // Player 6 becomes the only other player, so each state has one possible recipient besides the
    // host.
    e->pilota_posto(5)->proprietario = 6;
    // Steps to a world time that is a multiple of 100 and not 0, where the periodic states are
    // due. A tick is 2, so from time 2 it takes 49 steps to reach 100. The ring is relinked only
    // afterwards, so that no step runs on it.
    while (e->mondo->tempo() % 100 != 0 || e->mondo->tempo() == 0)
        e->passo();
    const auto salvato = anello(e, {0, 1, 2, 3, 4, 5, 6, 7});
    canale.inviati.clear();
    e->invia_stati_periodici();
    const std::vector<messaggio_finto> stati = canale.inviati_di_tipo(msg_stato_veicolo);
    // With a maximum of 1 only the host's id is within reach, and the host sends itself nothing.
    if (massimo == 1) {
        EXPECT_TRUE(stati.empty());
        return;
    }
    // Slots 2, 1 and 0 do not play back from the network; player 6 gets each once.
    ASSERT_EQ(stati.size(), 3u);
    for (size_t j = 0; j < stati.size(); ++j) {
        EXPECT_EQ(stati[j].peer, 6);
        EXPECT_EQ(stati[j].modo_invio, invio_semplice);
        // The states leave from the highest slot down: j = 0 is slot 2, j = 2 is slot 0.
        EXPECT_EQ(stati[j].parole[0], static_cast<int32_t>(2 - j));
        EXPECT_EQ(stati[j].parole[1], e->mondo->tempo());
    }
}

INSTANTIATE_TEST_SUITE_P(Massimi, ProtocolloCopie, ::testing::Values(8, 1));

// ---- Malformed messages ----

struct caso_malformato {
    const char* nome;
    // The channel's mode when the message arrives; the event itself is prepared as host in every
    // case.
    int modo;
    int tipo;
    int mittente;
    std::vector<int32_t> parole;
    const char* riga;  // the level-2 line
};

class ProtocolloMalformato : public Protocollo, public ::testing::WithParamInterface<caso_malformato> {};

TEST_P(ProtocolloMalformato, IsDroppedWithALevelTwoLineAndTheEventGoesOn)
{
    const caso_malformato& k = GetParam();
    // Preparing as host gives a running session and occupied slots to the client cases too; only
    // the channel's mode and id are changed afterwards.
    prepara(modo_rete_server);
    canale.modo_rete = k.modo;
    canale.id = k.modo == modo_rete_server ? 1 : 3;
    // The owners before the message, compared afterwards to show that a dropped message neither
    // takes nor frees a slot.
    std::vector<int32_t> prima;
    for (int i = 0; i < e->numero_posti(); ++i)
        prima.push_back(e->pilota_posto(i)->proprietario);
    const int32_t sessione = e->sessione;
    ricevi(k.tipo, k.mittente, k.parole);
    EXPECT_TRUE(log_contiene(std::string("Exception! ") + k.riga)) << k.nome;
    // The drop must be logged only at the lower level: an error line in the log fails the case.
    EXPECT_FALSE(log_contiene("ERRORE!"));
    EXPECT_TRUE(canale.inviati_di_tipo(msg_rifiuto).empty());
    EXPECT_TRUE(canale.inviati_di_tipo(msg_descrittore_evento).empty());
    EXPECT_TRUE(canale.inviati_di_tipo(msg_posto_libero).empty());
    EXPECT_TRUE(canale.maschere.empty());
    EXPECT_EQ(e->sessione, sessione);
    for (int i = 0; i < e->numero_posti(); ++i)
        EXPECT_EQ(e->pilota_posto(i)->proprietario, prima[i]) << i;
    // One more step must still move the world by exactly one tick of 2, so the dropped message has
    // not stopped the event.
    const int32_t t = e->mondo->tempo();
    e->passo();
    EXPECT_EQ(e->mondo->tempo(), t + 2);
}

// The first text is expected for messages refused for their length, sender or indexes, the second
// for requests meant for a host that reach a client.
const char* const scartato = "messaggio evento scartato";
const char* const pacchetto = "errore di pacchetto";
const int H = modo_rete_server;
const int C = modo_rete_client;

// Short rows stop one word before the needed length where it is fixed: 12 of 13 for a driver
// record, 8 of 9 for race data and for an object. Slot 8 is the first outside the 8 slots. The
// race rows also cover a player word 5 from sender 4, slot 0 owned by the host, and slot 5 owned
// by nobody.
INSTANTIATE_TEST_SUITE_P(
    Casi, ProtocolloMalformato,
    ::testing::Values(
        caso_malformato{"sessione_corta", C, 100, 1, {0}, scartato},
        caso_malformato{"sessione_fuori", C, 100, 1, {12, 0}, scartato},
        caso_malformato{"sessione_negativa", C, 100, 1, {-1, 0}, scartato},
        caso_malformato{"sessione_non_host", C, 100, 4, {0, 0}, scartato},
        caso_malformato{"descrittore_non_host", C, 111, 4, {0}, scartato},
        caso_malformato{"rifiuto_non_host", C, 112, 4, {10}, scartato},
        caso_malformato{"libero_non_host", C, 113, 4, {}, scartato},
        caso_malformato{"dati_non_host", C, 114, 4, std::vector<int32_t>(13, 0), scartato},
        caso_malformato{"richiesta_evento_corta", H, 101, 4, {1}, scartato},
        caso_malformato{"richiesta_posto_corta", H, 102, 4, {5, 0}, scartato},
        caso_malformato{"ingresso_corto", H, 103, 4, {5, 0, 0, 0}, scartato},
        caso_malformato{"richiesta_evento_a_client", C, 101, 4, {1, 0}, pacchetto},
        caso_malformato{"richiesta_posto_a_client", C, 102, 4, {5, 0, 0}, pacchetto},
        caso_malformato{"ingresso_a_client", C, 103, 4, {5, 0, 0, 0, 0}, pacchetto},
        caso_malformato{"richiesta_sessione_a_client", C, 104, 1, {}, pacchetto},
        caso_malformato{"dati_corti", C, 114, 1, std::vector<int32_t>(12, 0), scartato},
        caso_malformato{"dati_posto_fuori", C, 114, 1, {4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        caso_malformato{"dati_posto_negativo", C, 114, 1, {4, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        caso_malformato{"gara_corta", H, 120, 4, {4, 5, 0, 0, 0, 0, 0, 0}, scartato},
        caso_malformato{"gara_posto_fuori", H, 120, 4, {4, 8, 0, 0, 0, 0, 0, 0, 1}, scartato},
        caso_malformato{"gara_posto_negativo", C, 120, 4, {4, -3, 0, 0, 0, 0, 0, 0, 1}, scartato},
        caso_malformato{"gara_altro_mittente", H, 120, 4, {5, 5, 0, 0, 0, 0, 0, 0, 1}, scartato},
        caso_malformato{"gara_posto_altrui", H, 120, 4, {4, 0, 0, 0, 0, 0, 0, 0, 1}, scartato},
        caso_malformato{"gara_posto_libero", H, 120, 4, {4, 5, 0, 0, 0, 0, 0, 0, 1}, scartato},
        caso_malformato{"veicolo_corto", H, 130, 4, {5}, scartato},
        caso_malformato{"veicolo_negativo", H, 130, 4, {-1, 0}, scartato},
        caso_malformato{"veicolo_oltre", H, 130, 4, {8, 0}, scartato},
        caso_malformato{"veicolo_stato_corto", H, 130, 4, {5, 0, 0, 0}, scartato},
        caso_malformato{"oggetto_corto", H, 131, 1, {0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        caso_malformato{"oggetto_negativo", C, 131, 1, {-1, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        caso_malformato{"oggetto_oltre", C, 131, 1, {100000, 0, 0, 0, 0, 0, 0, 0, 0}, scartato}),
    [](const ::testing::TestParamInfo<caso_malformato>& i) { return std::string(i.param.nome); });

TEST_F(Protocollo, AHostsDriverRecordIsReadKeepingTheReceiversOwnHighBits)
{
    // Prepared as host so that assegna_posto can work on a running event, then switched to client,
    // the side that reads a host's record.
    prepara(modo_rete_server);
    canale.modo_rete = modo_rete_client;
    pilota* p = e->pilota_posto(5);
    ASSERT_TRUE(e->assegna_posto(4, 5));
    // Only the top six bits are set here, and the record brings 0x03000001. The result 0xFF000001
    // shows that the receiver keeps its own top six bits and takes the lower ones from the record.
    p->gara.stato = 0xFC000000u;
    // All 13 words: player, slot, state, then the race values. The ones checked below are word 3
    // (last lap 61000), word 7 (3 laps completed) and word 12 (position 2).
    std::vector<int32_t> parole{4, 5, static_cast<int32_t>(0x03000001u), 61000, 20000, 41000, 90000, 3, 60000,
                                19000, 40000, 180000, 2};
    // Read directly by the handler, without a step that could change the race data before the
    // checks.
    canale.arriva(msg_dati_pilota, 1, parole);
    canale.aggiorna();
    e->gestisci_messaggio(msg_dati_pilota, 1, canale.inizia_lettura());
    canale.fine_lettura();
    EXPECT_EQ(p->proprietario, 4);
    EXPECT_EQ(p->gara.stato, 0xFF000001u);
    EXPECT_EQ(p->gara.ultimo_giro, 61000);
    EXPECT_EQ(p->gara.giri_completati, 3);
    EXPECT_EQ(p->gara.posizione, 2);
}

}  // namespace
