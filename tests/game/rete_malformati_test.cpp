// Malformed event messages on real sockets: a host event fed by a raw library client, and a client event
// fed by a raw library host. Each message is dropped with a level-2 line, the event goes on, and a valid
// message after them is still answered or applied.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/banco_evento.h"
#include "network/AiutoRete.h"

namespace {

using namespace aiuto_rete;

// Starts of the two log lines the cases wait for: the first for a message dropped because of its
// content, the second for a request that a client does not serve.
const char* const scartato = "Exception! messaggio evento scartato";
const char* const pacchetto = "Exception! errore di pacchetto";

// One bad message: its type and payload words, the log line it must cause, and a name shown when
// the case fails.
struct caso_rete {
    const char* nome;
    uint32_t tipo;
    std::vector<int32_t> parole;
    const char* riga;
};

// Packs each word most significant byte first: 258 becomes 0, 0, 1, 2, and -1 becomes four bytes
// of 255. The cast to unsigned keeps the shift free of sign extension.
std::string corpo(const std::vector<int32_t>& parole)
{
    std::string c;
    for (int32_t w : parole)
        for (int k = 3; k >= 0; --k)
            c.push_back(static_cast<char>(static_cast<uint32_t>(w) >> (8 * k)));
    return c;
}

// Counts occurrences over the whole log. Many cases cause the same text, so callers compare with
// an earlier count instead of looking for its presence.
int righe(const std::string& testo)
{
    const std::string log = cartella_temporanea::leggi("log/log.txt");
    int n = 0;
    for (size_t p = log.find(testo); p != std::string::npos; p = log.find(testo, p + 1))
        ++n;
    return n;
}

// Steps the event until the log has one more such line, within 2 s.
bool passi_fino_alla_riga(evento* e, const char* riga, int prima)
{
    return attendi_che([&] {
        e->passo();
        return righe(riga) > prima;
    });
}

class ReteMalformati : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    opzioni_evento opzioni;
    pezzi_evento pezzi;
    std::vector<int> porte;
    // The raw library end of the connection, opposite the device under test. Each test sets it and
    // TearDown destroys it.
    connessione_kpn* altro = nullptr;

    void SetUp() override
    {
        porte = porte_libere(4);
        prepara_contenuto_evento(true);
        // Only loads the parts. Each test builds the event itself, after its connection is up.
        pezzi.carica(8);
        ASSERT_TRUE(dispositivo_rete.inizializza());
        opzioni_correnti.giocatori_max = 8;
    }
    void TearDown() override
    {
        // The event goes first, while the device is still there, then the device, and the raw peer
        // last.
        rilascia(pezzi.e);
        pezzi.e = nullptr;
        dispositivo_rete.chiudi_se_attivo();
        if (altro != nullptr)
            kpn_distruggi(altro);
    }
};

TEST_F(ReteMalformati, AHostDropsEachAndStillAnswers)
{
    dispositivo_rete.imposta_parametri("prova", "", 8, "host", "127.0.0.1", porte[0], porte[1]);
    ASSERT_TRUE(dispositivo_rete.crea_server());
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porte[0], "", porte[2], "ospite", 0, 1040, &altro), 0);
    // The host's device has to be updated for the join to complete, so it is pumped here until it
    // counts two players. The raw client is then waited for separately.
    ASSERT_TRUE(attendi_che([&] {
        dispositivo_rete.aggiorna();
        return dispositivo_rete.numero_giocatori() == 2;
    }));
    ASSERT_TRUE(attendi_giocatori(altro, 2));
    const int mittente = kpn_id_proprio(altro);
    pezzi.costruisci();
    evento* e = pezzi.e;
    ASSERT_EQ(e->occupa_posto(0, 0), 0);
    ASSERT_EQ(e->cambia_sessione(0, 0), 0);

    // The event has 8 slots, 0 to 7, so 8 and -1 are the nearest values outside. For type 120 the
    // first word is the sender's id and the second a slot. The last 120 case has a valid length,
    // sender and slot, but the sender does not own slot 5.
    const std::vector<caso_rete> casi = {
        {"richiesta_evento_corta", 101, {1}, scartato},
        {"richiesta_posto_corta", 102, {5, 0}, scartato},
        {"ingresso_corto", 103, {5, 0, 0, 0}, scartato},
        {"gara_corta", 120, {mittente, 5, 0, 0}, scartato},
        {"gara_posto_fuori", 120, {mittente, 8, 0, 0, 0, 0, 0, 0, 1}, scartato},
        {"gara_posto_negativo", 120, {mittente, -1, 0, 0, 0, 0, 0, 0, 1}, scartato},
        {"gara_altro_mittente", 120, {mittente + 1, 5, 0, 0, 0, 0, 0, 0, 1}, scartato},
        {"gara_posto_non_suo", 120, {mittente, 5, 0, 0, 0, 0, 0, 0, 1}, scartato},
        {"veicolo_negativo", 130, {-1, 0}, scartato},
        {"veicolo_oltre", 130, {8, 0}, scartato},
        {"veicolo_corto", 130, {5}, scartato},
        {"oggetto_negativo", 131, {-1, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        {"oggetto_corto", 131, {0, 0, 0}, scartato},
    };
    for (const caso_rete& k : casi) {
        // Counted before sending, so a line left by an earlier case cannot satisfy this one.
        const int prima = righe(k.riga);
        ASSERT_GT(invia_dati(altro, k.tipo, 1, true, false, corpo(k.parole)), 0) << k.nome;
        EXPECT_TRUE(passi_fino_alla_riga(e, k.riga, prima)) << k.nome;
        // No bad message may claim slot 5, which the valid query at the end still needs free.
        EXPECT_EQ(e->pilota_posto(5)->proprietario, 0) << k.nome;
    }
    EXPECT_EQ(righe("ERRORE!"), 0);

    // Still answering: the slot query for a free slot.
    ASSERT_GT(invia_dati(altro, 102, 1, true, false, corpo({5, 0, 0})), 0);
    bool libero = false;
    ASSERT_TRUE(attendi_che([&] {
        e->passo();
        // Other messages may already be queued for the raw client, so they are drained without
        // waiting until one of type 113, the answer, turns up.
        ricevuto r;
        while (!libero && ricevi_entro(altro, &r, 0))
            libero = r.tipo == 113;
        return libero;
    }));
}

TEST_F(ReteMalformati, AClientDropsEachAndStillFollowsTheHost)
{
    connessione_kpn* host = nullptr;
    ASSERT_EQ(kpn_crea_server(porte[0], 8, "h", "", porte[1], "host", 1040, &host), 0);
    // Handed to the fixture at once, so TearDown destroys the host even if a later assertion ends
    // the test.
    altro = host;
    dispositivo_rete.imposta_parametri("", "", 8, "io", "127.0.0.1", porte[0], porte[2]);
    ASSERT_TRUE(dispositivo_rete.crea_client());
    ASSERT_TRUE(attendi_giocatori(host, 2));
    const int io = dispositivo_rete.id_proprio();
    pezzi.costruisci();
    evento* e = pezzi.e;
    // Nothing on the raw host answers requests, so with slot -1 this has to succeed without a
    // reply. Session 0 is then applied directly as the state every bad message must leave
    // unchanged.
    ASSERT_EQ(e->occupa_posto(-1, 0), 0);
    e->applica_sessione(0, 0);

    // Types 101 to 104 are requests made to a host, so a client refuses them with the packet line
    // whatever their content. The others are of types a client does accept, but too short or with
    // an index out of range.
    const std::vector<caso_rete> casi = {
        {"sessione_corta", 100, {0}, scartato},
        {"sessione_fuori", 100, {12, 0}, scartato},
        {"dati_corti", 114, {2, 3, 0, 0}, scartato},
        {"dati_posto_fuori", 114, {2, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        {"dati_posto_negativo", 114, {2, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
        {"richiesta_evento", 101, {1, 0}, pacchetto},
        {"richiesta_posto", 102, {3, 0, 0}, pacchetto},
        {"ingresso", 103, {3, 0, 0, 0, 0}, pacchetto},
        {"richiesta_sessione", 104, {}, pacchetto},
        {"veicolo_negativo", 130, {-5, 0}, scartato},
        {"oggetto_oltre", 131, {100000, 0, 0, 0, 0, 0, 0, 0, 0}, scartato},
    };
    for (const caso_rete& k : casi) {
        const int prima = righe(k.riga);
        ASSERT_GT(invia_dati(host, k.tipo, static_cast<uint16_t>(io), true, false, corpo(k.parole)), 0) << k.nome;
        EXPECT_TRUE(passi_fino_alla_riga(e, k.riga, prima)) << k.nome;
        // A short or out-of-range session message must not move the event off session 0.
        EXPECT_EQ(e->sessione, 0) << k.nome;
    }
    EXPECT_EQ(righe("ERRORE!"), 0);

    // Still following: the host's session message sets the world's time.
    ASSERT_GT(invia_dati(host, 100, static_cast<uint16_t>(io), true, false, corpo({1, 40000})), 0);
    EXPECT_TRUE(attendi_che([&] {
        e->passo();
        return e->sessione == 1;
    }));
    // The clock starts from the 40000 in the message and may have advanced during the steps since,
    // hence a range of one second instead of an exact value.
    EXPECT_GE(e->mondo->tempo(), 40000);
    EXPECT_LE(e->mondo->tempo(), 41000);
}

}  // namespace
