// The event on the demo content: construction and its failures, the driver slots and their kinds, the slot
// bookkeeping, the session set-up and change, and the memory of the event step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "conta_allocazioni.h"
#include "game/banco_evento.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. Both
// branches define the macro with the same text, so a compiler that satisfies both still sees a
// legal redefinition.
#define QUV_CON_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUV_CON_LSAN 1
#endif
#ifdef QUV_CON_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

namespace fs = std::filesystem;

// Unreachable blocks left so far; 0 without the leak checker.
int perdite()
{
#ifdef QUV_CON_LSAN
    // Non-zero means that leaks were found; it is not a count of blocks. The recoverable form does
    // not end the process, so later cases still run. It looks at the whole process, so a leak left
    // by an earlier test in the same run also shows up here.
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

// Searches the whole log for a substring, so a line written by an earlier step matches too. A test
// that needs the line of one particular step removes the file first.
bool log_contiene(const std::string& testo)
{
    return cartella_temporanea::leggi("log/log.txt").find(testo) != std::string::npos;
}

class Evento : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    opzioni_evento opzioni;
    // Declared last and therefore destroyed first, while the options and the temporary folder
    // still exist.
    pezzi_evento pezzi;

    // Must run before costruisci(): the content is written to disk first and then loaded. The
    // defaults keep the whole roster and the demo circuit.
    void prepara(int iscritti = -1, const parametri_circuito* circuito = nullptr)
    {
        prepara_contenuto_evento(true, circuito);
        pezzi.carica(iscritti);
    }
    // Builds the event and hands out the slots in one go. The number of computer drivers is a
    // global option, so it has to be set before the slots are taken. A posto of -1 means no local
    // player. The check is an EXPECT because ASSERT macros cannot be used in a function that
    // returns a value.
    evento* costruisci(int piloti_ia, int posto)
    {
        opzioni_correnti.piloti_ia = piloti_ia;
        pezzi.costruisci();
        EXPECT_EQ(pezzi.e->occupa_posto(posto, 0), 0);
        return pezzi.e;
    }
    // The kind of each slot as a plain number, so that a whole line-up compares with one list: 1
    // is the local player, 3 a computer driver, 4 a remote slot.
    std::vector<int> tipi() const
    {
        std::vector<int> r;
        for (int i = 0; i < pezzi.e->numero_posti(); ++i)
            r.push_back(pezzi.e->pilota_posto(i)->tipo);
        return r;
    }
    // Copies the driver pointers in standings order. Comparing pointers checks which driver stands
    // where, not merely that the contents look alike.
    std::vector<pilota*> ordine() const
    {
        std::vector<pilota*> r;
        for (pilota* p : pezzi.e->classifica_sessione)
            r.push_back(p);
        return r;
    }
};

// ---- Construction ----

struct caso_costruzione {
    const char* nome;
    int iscritti;     // drivers kept from the demo roster (-1 all 8)
    int box;          // boxes of the circuit fixture (-1 the demo's 13)
    bool senza_cono;  // the cone's model file removed
    int posti;        // slots expected, 0 for a failure
    const char* riga; // the log line of the failure's cause
};

// Does not use the Evento fixture: its members would live until after the test body, and here
// everything must be gone before the leak check at the end of the body.
class EventoCostruzione : public ::testing::TestWithParam<caso_costruzione> {};

TEST_P(EventoCostruzione, GivesOneSlotPerCarPlaceOrFailsReleasingEverything)
{
    const caso_costruzione& k = GetParam();
    {
        // Everything in this block is destroyed at its closing brace, so the leak check after it
        // sees what a finished event leaves behind.
        cartella_temporanea cartella;
        opzioni_evento opzioni;
        parametri_circuito p;
        if (k.box >= 0)
            p.numero_box = k.box;
        prepara_contenuto_evento(true, k.box >= 0 ? &p : nullptr);
        // Removed after the content is written and before anything is loaded, so only this one
        // model is absent.
        if (k.senza_cono)
            fs::remove("circuiti/demo/modelli/cono.quvm");
        pezzi_evento pezzi;
        pezzi.carica(k.iscritti);
        // Failure is signalled by throwing a string literal. An exception of another type is not
        // caught here and fails the test by itself.
        if (k.posti == 0) {
            try {
                pezzi.costruisci();
                ADD_FAILURE() << "built";
            } catch (const char* testo) {
                EXPECT_STREQ(testo, "niente evento!");
            }
            EXPECT_EQ(pezzi.e, nullptr);
            EXPECT_TRUE(log_contiene(k.riga)) << k.riga;
            EXPECT_TRUE(log_contiene("niente evento!"));
            // The roster and the circuit are held by the caller alone again.
            EXPECT_EQ(pezzi.circuito->riferimenti, 1);
            for (int i = 0; i < pezzi.roster->numero; ++i) {
                EXPECT_EQ(pezzi.roster->voci[i]->riferimenti, 1) << i;
                EXPECT_EQ(pezzi.roster->voci[i]->modello->riferimenti, 1) << i;
            }
        } else {
            pezzi.costruisci();
            evento* e = pezzi.e;
            // Fatal on mismatch, because the loop below indexes the slots and vehicles up to
            // k.posti.
            ASSERT_EQ(e->numero_posti(), k.posti);
            ASSERT_EQ(e->veicoli.numero, k.posti);
            EXPECT_EQ(e->sessione, 0);
            EXPECT_EQ(e->circuito, pezzi.circuito);
            // Slot = vehicle = body: the world's bodies begin with the event's cars in slot order.
            for (int i = 0; i < k.posti; ++i) {
                // The slots take the roster from its start. With 8 drivers and 4 boxes, slots 0 to
                // 3 hold entries 0 to 3 and the other four drivers get none.
                EXPECT_EQ(e->pilota_posto(i), pezzi.roster->voci[i]) << i;
                EXPECT_EQ(e->veicoli.voci[i], e->pilota_posto(i)->modello) << i;
                EXPECT_EQ(e->mondo->corpi.voci[i], e->veicoli.voci[i]) << i;
            }
            // The obstacles of the circuit are bodies too and make up the rest of the world's list
            // after the cars.
            EXPECT_EQ(e->mondo->corpi.numero, k.posti + pezzi.circuito->num_ostacoli);
            EXPECT_TRUE(e->classifica_sessione.vuota());
        }
    }
    EXPECT_EQ(perdite(), 0);
}

// The slot count is the smaller of drivers and boxes: 8 drivers with 13 boxes give 8, 8 with 4
// give 4. An empty roster gives no slot at all, which is a construction failure. The case name
// becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Casi, EventoCostruzione,
    ::testing::Values(caso_costruzione{"demo", -1, -1, false, 8, ""},
                      caso_costruzione{"roster_oltre_i_box", -1, 4, false, 4, ""},
                      caso_costruzione{"roster_pari_ai_box", 4, 4, false, 4, ""},
                      caso_costruzione{"roster_vuoto", 0, -1, false, 0, "circuito con pitlane errata!"},
                      caso_costruzione{"ostacolo_mancante", -1, -1, true, 0, "impossibile creare ostacoli"}),
    [](const ::testing::TestParamInfo<caso_costruzione>& i) { return std::string(i.param.nome); });

// ---- Slots ----

struct caso_posti {
    const char* nome;
    // Computer drivers asked for; may exceed the slots left over.
    int piloti_ia;
    // Slot of the local player; -1 or an index past the last slot gives none.
    int posto;
    std::vector<int> tipi;
};

// Evento already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EventoPosti : public Evento, public ::testing::WithParamInterface<caso_posti> {};

TEST_P(EventoPosti, GivesEverySlotItsKindPeerAndStandingsPlace)
{
    const caso_posti& k = GetParam();
    prepara();
    evento* e = costruisci(k.piloti_ia, k.posto);
    ASSERT_EQ(tipi(), k.tipi);
    std::vector<pilota*> attesi;
    for (int i = 0; i < e->numero_posti(); ++i) {
        pilota* p = e->pilota_posto(i);
        SCOPED_TRACE(i);
        if (p->tipo == pilota_locale) {
            EXPECT_STREQ(p->nome, "Giocatore");
            EXPECT_EQ(p->proprietario, dispositivo_rete.id_proprio());
        } else if (p->tipo == pilota_ia) {
            EXPECT_STREQ(p->nome, p->modello->nome_aggiuntivo);
            EXPECT_EQ(p->proprietario, -1);
            EXPECT_NE(p->info_ia, nullptr);
        } else {
            // Owner 0 marks a remote slot that no player holds yet.
            EXPECT_EQ(p->proprietario, 0);
            EXPECT_TRUE(e->posto_libero(i));
        }
        // A free remote slot has nobody driving, so it must not appear in the standings.
        if (p->tipo != pilota_remoto)
            attesi.push_back(p);
    }
    EXPECT_EQ(ordine(), attesi) << "the drivers taking part, in slot order";
    // The world knows the local car by slot index, -1 for none. Slot 9 of 8 fails the comparison
    // and gives -1; a posto of -1 passes it and is -1 already.
    EXPECT_EQ(e->mondo->indice_locale, k.posto < e->numero_posti() ? k.posto : -1);

    // Remote slots are not driven: their cars follow the network and stay where the session put them.
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    std::vector<std::vector<double>> prima;
    // Only the two horizontal coordinates are kept; the height is not compared.
    for (int i = 0; i < e->numero_posti(); ++i)
        prima.push_back({e->veicoli.voci[i]->posizione[0], e->veicoli.voci[i]->posizione[2]});
    for (int s = 0; s < 200; ++s)
        e->passo();
    for (int i = 0; i < e->numero_posti(); ++i) {
        const veicolo_modello* v = e->veicoli.voci[i];
        if (e->pilota_posto(i)->tipo != pilota_remoto)
            continue;
        EXPECT_TRUE(v->flag & RIPRODUZIONE_RETE) << i;
        // Exact equality on purpose: a car that is not simulated must not move even by a rounding
        // error.
        EXPECT_EQ(v->posizione[0], prima[i][0]) << i;
        EXPECT_EQ(v->posizione[2], prima[i][1]) << i;
    }
    // The computer drivers share one track knowledge.
    info_circuito_ia* comune = nullptr;
    // The first computer driver found sets the reference for the others. In the case without
    // computer drivers nothing is compared.
    for (int i = 0; i < e->numero_posti(); ++i) {
        pilota* p = e->pilota_posto(i);
        if (p->tipo != pilota_ia)
            continue;
        if (comune == nullptr)
            comune = p->info_ia;
        EXPECT_EQ(p->info_ia, comune) << i;
    }
}

// Computer drivers fill the slots from 0 upwards and skip the player's. Two of them with the
// player in slot 3 give 3, 3, 4, 1 and remote slots after that. Twenty asked for with the player
// in slot 5 fill the seven remaining slots and the surplus is dropped.
INSTANTIATE_TEST_SUITE_P(
    Casi, EventoPosti,
    ::testing::Values(caso_posti{"nessun_pilota_ia", 0, 0, {1, 4, 4, 4, 4, 4, 4, 4}},
                      caso_posti{"piu_ia_che_posti", 20, 5, {3, 3, 3, 3, 3, 1, 3, 3}},
                      caso_posti{"giocatore_in_mezzo", 2, 3, {3, 3, 4, 1, 4, 4, 4, 4}},
                      caso_posti{"nessun_locale", 3, -1, {3, 3, 3, 4, 4, 4, 4, 4}},
                      caso_posti{"tutti_ia", 8, -1, {3, 3, 3, 3, 3, 3, 3, 3}},
                      caso_posti{"posto_oltre_i_posti", 1, 9, {3, 4, 4, 4, 4, 4, 4, 4}}),
    [](const ::testing::TestParamInfo<caso_posti>& i) { return std::string(i.param.nome); });

// occupa_posto() can be called repeatedly on the same event and each call deals out all the slots
// afresh. The option still asks for 8 computer drivers, so slot 2 goes from computer to player and
// back.
TEST_F(Evento, TakingSlotsAgainLeavesEachDriverOnceInTheStandings)
{
    prepara();
    evento* e = costruisci(8, -1);
    ASSERT_EQ(e->occupa_posto(2, 0), 0);
    // Seven computer drivers and the player. Standings that were added to without being emptied
    // would hold 16.
    EXPECT_EQ(ordine().size(), 8u);
    EXPECT_EQ(e->pilota_posto(2)->tipo, pilota_locale);
    EXPECT_EQ(e->mondo->indice_locale, 2);
    ASSERT_EQ(e->occupa_posto(-1, 0), 0);
    EXPECT_EQ(e->mondo->indice_locale, -1);
    EXPECT_EQ(tipi(), (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 3}));
}

// assegna_posto on a remote slot, with the two switches that keep a returning driver's place and record.
struct caso_assegna {
    const char* nome;
    bool password;
    // Sets mantieni_posto in the type of session 0, the session a newly built event is in.
    bool bit19;
    bool gia_in_classifica;  // the slot was held before and its driver stayed in the standings
    bool mantiene;           // the driver keeps its place and record
};

class EventoAssegna : public Evento, public ::testing::WithParamInterface<caso_assegna> {};

TEST_P(EventoAssegna, PutsThePlayerInTheStandingsKeepingPlaceOnlyWhenAsked)
{
    const caso_assegna& k = GetParam();
    prepara();
    evento* e = costruisci(2, 0);  // kinds 1, 3, 3, then remote slots 3-7
    opzioni_correnti.password_posti = k.password ? 1 : 0;
    if (k.bit19)
        e->descrittore.tipo[0] |= tipo_evento::mantieni_posto;
    pilota* p = e->pilota_posto(3);
    if (k.gia_in_classifica) {
        // Peer 5 holds slot 3 and peer 7 then joins in slot 4, so the standings are slots 0, 1, 2,
        // 3, 4. With somebody behind it, a driver that loses its place visibly moves from index 3
        // to the end.
        ASSERT_TRUE(e->assegna_posto(5, 3));
        // Non-zero marks that tell a kept record from one that was cleared.
        p->gara.miglior_giro = 81234;
        p->gara.posizione = 4;
        ASSERT_TRUE(e->assegna_posto(7, 4));  // behind it
    }
    // In the cases where peer 5 holds the slot, it is handed straight to peer 6 without
    // libera_posto() in between. A remote slot held by another peer can be reassigned.
    ASSERT_TRUE(e->assegna_posto(6, 3));
    EXPECT_EQ(p->proprietario, 6);
    EXPECT_STREQ(p->nome, dispositivo_rete.nome_giocatore(6));
    EXPECT_FALSE(e->posto_libero(3));
    const std::vector<pilota*> o = ordine();
    if (k.mantiene) {
        ASSERT_EQ(o.size(), 5u);
        EXPECT_EQ(o[3], p);
        EXPECT_EQ(p->gara.miglior_giro, 81234);
        EXPECT_EQ(p->gara.posizione, 4);
    } else {
        // Without the switches the driver is taken out and put at the end with an empty record:
        // slots 0, 1, 2, 4, 3 if it was there before, or 0, 1, 2, 3 if it is new. The size check
        // catches a driver listed twice.
        ASSERT_FALSE(o.empty());
        EXPECT_EQ(o.back(), p);
        EXPECT_EQ(o.size(), k.gia_in_classifica ? 5u : 4u);
        EXPECT_EQ(p->gara.miglior_giro, 0);
        EXPECT_EQ(p->gara.posizione, 0);
    }
}

// A switch alone is not enough: in posto_nuovo_con_password the driver was never in the standings,
// so there is no place to keep and it joins at the end with a cleared record.
INSTANTIATE_TEST_SUITE_P(
    Casi, EventoAssegna,
    ::testing::Values(caso_assegna{"nuovo_giocatore", false, false, true, false},
                      caso_assegna{"password_tiene_il_posto", true, false, true, true},
                      caso_assegna{"bit19_tiene_il_posto", false, true, true, true},
                      caso_assegna{"posto_nuovo_con_password", true, false, false, false},
                      caso_assegna{"posto_nuovo_senza_password", false, false, false, false}),
    [](const ::testing::TestParamInfo<caso_assegna>& i) { return std::string(i.param.nome); });

TEST_F(Evento, SlotBookkeepingRefusesWhatIsNotAFreeRemoteSlot)
{
    prepara();
    evento* e = costruisci(2, 0);
    EXPECT_FALSE(e->assegna_posto(6, 0)) << "the local slot";
    EXPECT_FALSE(e->assegna_posto(6, 1)) << "a computer slot";
    EXPECT_FALSE(e->assegna_posto(6, -1));
    EXPECT_FALSE(e->assegna_posto(6, 8));
    // A free slot has owner 0, so peer 0 already counts as its owner and the call is refused like
    // a repeated assignment.
    EXPECT_FALSE(e->assegna_posto(0, 3)) << "the same peer id";
    ASSERT_TRUE(e->assegna_posto(6, 3));
    EXPECT_FALSE(e->assegna_posto(6, 3)) << "the same peer id";
    // The player, two computer drivers and peer 6. The refused calls added nobody.
    EXPECT_EQ(ordine().size(), 4u);

    EXPECT_FALSE(e->posto_libero(0));
    EXPECT_FALSE(e->posto_libero(1));
    EXPECT_FALSE(e->posto_libero(3));
    EXPECT_TRUE(e->posto_libero(4));
    EXPECT_FALSE(e->posto_libero(-1));
    EXPECT_FALSE(e->posto_libero(8));
    e->libera_posto(1);
    EXPECT_EQ(e->pilota_posto(1)->proprietario, -1) << "only remote slots are freed";
    // There is no expectation for these two calls: an index outside the slots only has to be
    // tolerated.
    e->libera_posto(-1);
    e->libera_posto(8);

    // The code is set by hand so that the check below has a known value to compare with. An index
    // outside the slots is refused whatever code is given.
    e->pilota_posto(3)->codice = 0x5A5A;
    EXPECT_TRUE(e->controlla_password(0x5A5A, 3));
    EXPECT_FALSE(e->controlla_password(0x5A5B, 3));
    EXPECT_FALSE(e->controlla_password(0x5A5A, 8));
    EXPECT_FALSE(e->controlla_password(0, -1));
    EXPECT_EQ(e->verifica_posto(3, 0), 0);
    EXPECT_EQ(e->verifica_posto(-1, 0), 0);

    // A player who is no longer in the session leaves its slot free at the next step; the driver keeps its
    // place and record.
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    e->pilota_posto(3)->gara.miglior_giro = 70000;
    pilota* p = e->pilota_posto(3);
    e->passo();
    EXPECT_TRUE(e->posto_libero(3));
    EXPECT_EQ(ordine().size(), 4u);
    EXPECT_EQ(p->gara.miglior_giro, 70000);
}

// ---- Sessions ----

TEST_F(Evento, ASessionIndexOutsideTheDescriptorIsFatal)
{
    prepara();
    evento* e = costruisci(8, -1);
    // One below the range, the first index past the last session, and one further out.
    for (int i : {-1, e->descrittore.numero_sessioni, 12}) {
        // Removed on each pass so that the line found below was written for this index.
        fs::remove("log/log.txt");
        EXPECT_ANY_THROW(e->applica_sessione(i, 0)) << i;
        EXPECT_TRUE(log_contiene("ERRORE! errore! " + std::to_string(i))) << i;
        // The current session must be untouched, so the index has to be rejected before it is
        // stored.
        EXPECT_EQ(e->sessione, 0);
    }
}

TEST_F(Evento, ASessionChangeRestartsTheWorldWithTheCarsInTheirBoxes)
{
    prepara();
    evento* e = costruisci(8, -1);
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    for (int s = 0; s < 600; ++s)
        e->passo();
    // Without recorded data here, the check below that the replay memory is empty would prove
    // nothing.
    ASSERT_GT(pezzi.memoria->numero, 0);
    // Disturb every car.
    for (int i = 0; i < e->veicoli.numero; ++i)
        e->veicoli.voci[i]->imposta_posa(10.0f * i, 50.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);

    ASSERT_EQ(e->cambia_sessione(1, 0), 0);
    EXPECT_EQ(e->sessione, 1);
    EXPECT_EQ(e->mondo->tempo_live, 0);
    EXPECT_EQ(e->mondo->tempo(), 0);
    EXPECT_FALSE(e->mondo->in_replay);
    EXPECT_EQ(pezzi.memoria->numero, 0) << "the replay memory is empty";
    EXPECT_EQ(pezzi.memoria->numero_fotogrammi(), 0);
    EXPECT_FLOAT_EQ(e->mondo->giorno, e->descrittore.giorno[1]);
    EXPECT_FLOAT_EQ(e->mondo->ora, e->descrittore.ora[1]);
    EXPECT_EQ(e->classifica_sessione.tipo_sessione, e->descrittore.tipo[1]);
    EXPECT_EQ(e->classifica_sessione.giri, e->descrittore.giri[1]);
    for (int i = 0; i < e->veicoli.numero; ++i) {
        SCOPED_TRACE(i);
        const veicolo_modello* v = e->veicoli.voci[i];
        float box[3];
        // The box belongs to the driver's numero, not to the slot index.
        pezzi.circuito->posizione_box(e->pilota_posto(i)->numero, box);
        EXPECT_NEAR(v->posizione[0], box[0], 0.01);
        EXPECT_NEAR(v->posizione[2], box[2], 0.01);
        // Only a race holds the cars at its start; the race test below expects the opposite of
        // this flag.
        EXPECT_FALSE(v->flag & CORPO_FERMO) << "qualifying cars may leave";
        EXPECT_EQ(v->quantita_moto[0], 0.0f);
    }

    // A second world start at a later time.
    ASSERT_EQ(e->cambia_sessione(0, 4000), 0);
    EXPECT_EQ(e->mondo->tempo(), 4000);
    EXPECT_EQ(e->mondo->tempo_obiettivo() / 1000, 4);
    e->passo();
    // One event step advances the world by 2 ms, which gives the step counts in these tests their
    // length: 600 steps are 1.2 s.
    EXPECT_EQ(e->mondo->tempo(), 4002);
}

TEST_F(Evento, ARaceHoldsTheCarsUntilTheLightsThenPutsThemOnTheGridByPosition)
{
    prepara();
    evento* e = costruisci(8, -1);
    guida_scritta guida(e);
    // The event keeps a pointer to this local object, so it must stay alive for as long as the
    // test steps the event.
    e->guida_ia = &guida;
    const int n = e->numero_posti();
    // Carried positions: slot i starts from position n - i.
    for (int i = 0; i < n; ++i)
        e->pilota_posto(i)->gara.posizione_precedente = n - i;
    ASSERT_EQ(e->cambia_sessione(2, 0), 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const veicolo_modello* v = e->veicoli.voci[i];
        EXPECT_TRUE(v->flag & CORPO_FERMO);
        EXPECT_TRUE(e->pilota_posto(i)->flag & flag_pilota::attesa_griglia);
        EXPECT_EQ(e->pilota_posto(i)->gara.posizione, n - i);
        float box[3];
        pezzi.circuito->posizione_box(e->pilota_posto(i)->numero, box);
        EXPECT_NEAR(v->posizione[0], box[0], 0.01);
        EXPECT_NEAR(v->posizione[2], box[2], 0.01);
    }
    // The session change leaves the cars in their boxes; the first step moves them to the grid.
    e->passo();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const veicolo_modello* v = e->veicoli.voci[i];
        float griglia[3];
        // Grid places count from 0 and positions from 1. Slot 0 in position 8 stands on place 7,
        // slot 7 in position 1 on place 0.
        pezzi.circuito->posizione_griglia(n - i - 1, griglia);
        EXPECT_NEAR(v->posizione[0], griglia[0], 0.05);
        EXPECT_NEAR(v->posizione[2], griglia[2], 0.05);
    }
    // The lights go out at 11 s; the cars then race.
    while (e->mondo->tempo() <= 11000)
        e->passo();
    EXPECT_EQ(pezzi.circuito->stato & stato_circuito_luci, 0u);
    // 1500 steps give the cars 3 s to get moving.
    for (int s = 0; s < 1500; ++s)
        e->passo();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const veicolo_modello* v = e->veicoli.voci[i];
        EXPECT_FALSE(v->flag & CORPO_FERMO);
        // The factor 500 turns the forward speed into m/s, so each car must be doing more than 3
        // m/s.
        EXPECT_GT(v->velocita_avanti() * 500.0f, 3.0f);
    }
}

// Results carry into a later session only where race control runs (odd network mode) and the index is
// above 0.
struct caso_riporto {
    const char* nome;
    int modo;
    int indice;
    bool riportati;
};

class EventoRiporto : public Evento, public ::testing::WithParamInterface<caso_riporto> {};

TEST_P(EventoRiporto, CarriesPositionsOnlyOnTheAuthorityAfterTheFirstSession)
{
    const caso_riporto& k = GetParam();
    prepara();
    evento* e = costruisci(8, -1);
    // Every session a race, so that the carried position becomes the position.
    for (int i = 0; i < e->descrittore.numero_sessioni; ++i)
        e->descrittore.tipo[i] = e->descrittore.tipo[2];
    const int n = e->numero_posti();
    // Each driver gets a different non-zero position, so a carried result cannot be mistaken for
    // the cleared value 0.
    for (int i = 0; i < n; ++i)
        e->pilota_posto(i)->gara.posizione_precedente = i + 1;
    // Set after the event is built, so the mode affects only the session applied next.
    dispositivo_rete.modo = k.modo;
    e->applica_sessione(k.indice, 0);
    EXPECT_EQ(e->sessione, k.indice);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(e->pilota_posto(i)->gara.posizione, k.riportati ? i + 1 : 0) << i;
}

// Index 1 is the first that carries results and index 0 the last that does not. The client is
// tried at index 2, where only its mode can be the reason for the cleared positions.
INSTANTIATE_TEST_SUITE_P(
    Casi, EventoRiporto,
    ::testing::Values(caso_riporto{"locale_dopo_la_prima", modo_rete_locale, 2, true},
                      caso_riporto{"locale_seconda", modo_rete_locale, 1, true},
                      caso_riporto{"locale_prima", modo_rete_locale, 0, false},
                      caso_riporto{"host_dopo_la_prima", modo_rete_server, 2, true},
                      caso_riporto{"client_dopo_la_prima", modo_rete_client, 2, false}),
    [](const ::testing::TestParamInfo<caso_riporto>& i) { return std::string(i.param.nome); });

// ---- Memory ----

TEST_F(Evento, TheEventStepOfARunningRaceAllocatesNothing)
{
    prepara();
    evento* e = costruisci(8, -1);
    guida_scritta guida(e);
    e->guida_ia = &guida;
    for (int i = 0; i < e->numero_posti(); ++i)
        e->pilota_posto(i)->gara.posizione_precedente = i + 1;
    ASSERT_EQ(e->cambia_sessione(2, 0), 0);
    e->passo();
    // Past the lights, with the cars moving.
    while (e->mondo->tempo() < 12000)
        e->passo();
    int64_t allocazioni = 0;
    {
        // The counter covers only the 10 s of stepping below. Its result is copied out before the
        // expectations, whose own allocations must not be counted.
        conta_allocazioni conta;
        for (int s = 0; s < 5000; ++s)
            e->passo();
        allocazioni = conta.numero();
    }
    EXPECT_EQ(allocazioni, 0);
    int in_moto = 0;
    // Each comparison adds 0 or 1. A field of standing cars could also allocate nothing, so the
    // zero above only counts if all of them are moving.
    for (int i = 0; i < e->veicoli.numero; ++i)
        in_moto += e->veicoli.voci[i]->velocita_avanti() * 500.0f > 3.0f;
    EXPECT_EQ(in_moto, e->veicoli.numero) << "the race was running";
}

TEST_F(Evento, TenSessionChangesLeaveTheLiveAllocationsAsTheFirstOne)
{
    prepara();
    evento* e = costruisci(7, 0);
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    for (int s = 0; s < 100; ++s)
        e->passo();
    // The baseline is taken after one session has been started and run, so memory that is set up
    // once and then kept is already included.
    const int64_t vive = conta_allocazioni::vive();
    for (int k = 1; k <= 10; ++k) {
        // The remainder wraps the index, so the ten changes go through all the sessions and start
        // again from 0.
        ASSERT_EQ(e->cambia_sessione(k % e->descrittore.numero_sessioni, 0), 0);
        for (int s = 0; s < 100; ++s)
            e->passo();
    }
    // Back to session 0 with the same 100 steps as before the baseline, so both counts are taken
    // in the same situation and can be compared exactly.
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);
    for (int s = 0; s < 100; ++s)
        e->passo();
    EXPECT_EQ(conta_allocazioni::vive(), vive);
}

}  // namespace
