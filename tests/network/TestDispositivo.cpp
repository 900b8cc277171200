// The network device: local mode, hosting and joining over 127.0.0.1, handlers, message bounds.
#include "AiutoRete.h"
#include "NetDevice.h"

#include <gtest/gtest.h>


using namespace aiuto_rete;

namespace {

constexpr const char* password = "ZOBRIT";

// Runs each test in a temp folder of its own (the log goes to log/log.txt there).
class Dispositivo : public ::testing::Test {
protected:
    void SetUp() override {
        porte_ = porte_libere(6);
        ASSERT_TRUE(dispositivo_rete.inizializza());
    }
    void TearDown() override {
        dispositivo_rete.chiudi_se_attivo();
        for (auto* c : altri_) kpn_distruggi(c);
    }
    std::string log() const { return cartella_.log(); }
    // The device hosts on porte_[0] with its own client on porte_[1]; n library clients join.
    void ospita(int n) {
        dispositivo_rete.imposta_parametri("prova", password, 8, "host", "127.0.0.1", porte_[0], porte_[1]);
        ASSERT_TRUE(dispositivo_rete.crea_server());
        for (int k = 0; k < n; ++k) {
            connessione_kpn* c = nullptr;
            ASSERT_EQ(kpn_crea_client("127.0.0.1", porte_[0], password, porte_[2 + k], "ospite", 0, 1040, &c), 0);
            altri_.push_back(c);
        }
        ASSERT_TRUE(attendi_che([&] {
            dispositivo_rete.aggiorna();
            return dispositivo_rete.numero_giocatori() == n + 1;
        }));
        for (auto* c : altri_) ASSERT_TRUE(attendi_giocatori(c, n + 1));
    }
    bool attendi_messaggio(int tipo) {
        return attendi_che([&] {
            dispositivo_rete.aggiorna();
            return dispositivo_rete.tipo_ricevuto() == tipo;
        });
    }

    cartella_di_lavoro cartella_;
    std::vector<int> porte_;
    std::vector<connessione_kpn*> altri_;
};

// A message as a peer sends it: words big-endian.
int invia_parole(connessione_kpn* c, uint32_t tipo, uint16_t destinazione, const std::vector<uint32_t>& parole,
                 int byte_extra = 0) {
    std::string corpo;
    for (uint32_t w : parole)
        for (int k = 3; k >= 0; --k) corpo.push_back(static_cast<char>(w >> (8 * k)));
    corpo.append(static_cast<size_t>(byte_extra), '\x7f');
    return invia_dati(c, tipo, destinazione, true, false, corpo);
}

std::vector<uint32_t> parole_di(const ricevuto& r) {
    std::vector<uint32_t> v;
    for (size_t i = 0; i + 4 <= r.corpo.size(); i += 4)
        v.push_back((uint32_t(r.corpo[i]) << 24) | (uint32_t(r.corpo[i + 1]) << 16) | (uint32_t(r.corpo[i + 2]) << 8) |
                    r.corpo[i + 3]);
    return v;
}

bool lancia(const std::function<void()>& f) {
    try {
        f();
    } catch (const char* testo) {
        return std::strcmp(testo, "Impossibile Continuare") == 0;
    }
    return false;
}

class gestore_chat : public gestore_rete {
public:
    gestore_chat() : gestore_rete("CHAT prova") {}
    bool accetta_messaggio(int tipo) override { return tipo == 1000; }
    void gestisci_messaggio() override {
        dispositivo_rete.inizia_lettura();
        const int n = dispositivo_rete.dimensione;
        for (int i = 0; i < n; ++i) letti.push_back(dispositivo_rete.leggi());
        if (leggi_oltre) dispositivo_rete.leggi();
        dispositivo_rete.fine_lettura();
        ++gestiti;
    }
    std::vector<int32_t> letti;
    int gestiti = 0;
    bool leggi_oltre = false;
};

} // namespace

TEST_F(Dispositivo, ModoLocale) {
    EXPECT_EQ(dispositivo_rete.modo, modo_rete_locale);
    EXPECT_EQ(dispositivo_rete.tipo, 2);   // network playback for the bodies it feeds
    dispositivo_rete.imposta_parametri("s", "p", 8, "pilota", "127.0.0.1", 1, 2);
    dispositivo_rete.inizia_scrittura();
    dispositivo_rete.scrivi(int32_t(5));
    EXPECT_TRUE(dispositivo_rete.invia(102, 0, invio_affidabile));
    EXPECT_TRUE(dispositivo_rete.aggiorna());
    EXPECT_EQ(dispositivo_rete.id_proprio(), 1);
    EXPECT_EQ(dispositivo_rete.numero_giocatori(), 1);
    EXPECT_EQ(dispositivo_rete.tipo_ricevuto(), 0);
    EXPECT_EQ(dispositivo_rete.mittente_ricevuto(), -1);
    EXPECT_STREQ(dispositivo_rete.nome_giocatore(-1), "SERVER");
    EXPECT_STREQ(dispositivo_rete.nome_giocatore(7), "pilota");
    EXPECT_TRUE(dispositivo_rete.giocatore_presente(1));
    EXPECT_FALSE(dispositivo_rete.giocatore_presente(2));
    EXPECT_TRUE(dispositivo_rete.scarta_pendenti());
    dispositivo_rete.inizia_lettura();
    EXPECT_EQ(dispositivo_rete.dimensione, 0);
}

TEST_F(Dispositivo, CodiceErroreEQuelloCheIlLogStampa) {
    EXPECT_EQ(&dispositivo_rete.codice_errore, &codice_errore_rete);
    dispositivo_rete.imposta_parametri("s", password, 8, "x", "127.0.0.1", porte_[5], porte_[4]);
    EXPECT_FALSE(dispositivo_rete.crea_client());   // nobody listens there
    EXPECT_EQ(dispositivo_rete.codice_errore, kpn_errore_connessione);
    EXPECT_EQ(dispositivo_rete.modo, modo_rete_locale);
    const std::string testo = log();
    EXPECT_NE(testo.find("Tentativo di creare client fallito con -2147479550"), std::string::npos);
    EXPECT_NE(testo.find("Rete -2147479550"), std::string::npos) << testo;
    dispositivo_rete.disattiva();
    EXPECT_EQ(codice_errore_rete, 0);
}

TEST_F(Dispositivo, OspiteEClientAndataERitorno) {
    ospita(2);
    EXPECT_EQ(dispositivo_rete.modo, modo_rete_server);
    EXPECT_EQ(dispositivo_rete.id_proprio(), 1);
    EXPECT_STREQ(dispositivo_rete.nome_giocatore(2), "ospite");
    EXPECT_STREQ(dispositivo_rete.nome_giocatore(9), "UNKNOWN");
    EXPECT_TRUE(dispositivo_rete.giocatore_presente(3));

    ASSERT_EQ(invia_parole(altri_[0], 102, 1, {1, 0xFFFFFFFEu, 0x01020304u}), 1);
    ASSERT_TRUE(attendi_messaggio(102));
    EXPECT_EQ(dispositivo_rete.mittente_ricevuto(), 2);
    dispositivo_rete.inizia_lettura();
    EXPECT_EQ(dispositivo_rete.tipo, 2);   // a body that plays this back takes network playback
    ASSERT_EQ(dispositivo_rete.dimensione, 3);
    EXPECT_EQ(dispositivo_rete.leggi(), 1);
    EXPECT_EQ(dispositivo_rete.leggi(), -2);
    // Opened a second time (a screen peeks, then the event reads), the words are the same.
    dispositivo_rete.inizia_lettura();
    EXPECT_EQ(dispositivo_rete.leggi(), 1);
    EXPECT_EQ(dispositivo_rete.leggi(), -2);
    EXPECT_EQ(dispositivo_rete.leggi(), 0x01020304);
    EXPECT_TRUE(lancia([] { dispositivo_rete.leggi(); }));
    // It stays pending until the game drops it.
    EXPECT_TRUE(dispositivo_rete.aggiorna());
    EXPECT_EQ(dispositivo_rete.tipo_ricevuto(), 102);
    dispositivo_rete.fine_lettura();
    EXPECT_EQ(dispositivo_rete.tipo_ricevuto(), 0);

    // From the host: words big-endian on the wire; destination 0 reaches every other player.
    dispositivo_rete.inizia_scrittura();
    dispositivo_rete.scrivi(int32_t(7));
    dispositivo_rete.scrivi(2.5f);
    ASSERT_TRUE(dispositivo_rete.invia(105, 0, invio_affidabile));
    for (auto* c : altri_) {
        ricevuto r;
        ASSERT_TRUE(ricevi_entro(c, &r));
        EXPECT_EQ(r.tipo, 105u);
        EXPECT_EQ(r.mittente, 1);
        EXPECT_EQ(parole_di(r), (std::vector<uint32_t>{7, 0x40200000u}));
    }
    // A sent message can be neither extended nor sent again.
    EXPECT_TRUE(lancia([] { dispositivo_rete.scrivi(int32_t(1)); }));
}

TEST_F(Dispositivo, InviaCopiaLasciaIlMessaggioIntatto) {
    ospita(2);
    dispositivo_rete.inizia_scrittura();
    dispositivo_rete.scrivi(int32_t(0x11223344));
    ASSERT_TRUE(dispositivo_rete.invia_copia(110, 2, invio_affidabile));
    ASSERT_TRUE(dispositivo_rete.invia_copia(111, 3, invio_affidabile));
    ASSERT_TRUE(dispositivo_rete.invia(112, 3, invio_affidabile));
    ricevuto r;
    ASSERT_TRUE(ricevi_entro(altri_[0], &r));
    EXPECT_EQ(r.tipo, 110u);
    EXPECT_EQ(parole_di(r), (std::vector<uint32_t>{0x11223344u}));
    for (uint32_t t : {111u, 112u}) {
        ASSERT_TRUE(ricevi_entro(altri_[1], &r));
        EXPECT_EQ(r.tipo, t);
        EXPECT_EQ(parole_di(r), (std::vector<uint32_t>{0x11223344u}));
    }
}

TEST_F(Dispositivo, La257esimaParolaELetturaOltreLaFineLanciano) {
    dispositivo_rete.inizia_scrittura();
    for (int i = 0; i < parole_messaggio_rete; ++i) dispositivo_rete.scrivi(int32_t(i));
    EXPECT_TRUE(lancia([] { dispositivo_rete.scrivi(int32_t(256)); }));
    EXPECT_EQ(dispositivo_rete.numero, parole_messaggio_rete);
    // With nothing pending the read side is empty.
    dispositivo_rete.inizia_lettura();
    EXPECT_TRUE(lancia([] { dispositivo_rete.leggi(); }));
}

TEST_F(Dispositivo, GestoreConsumaIlSuoTipoGliAltriRestano) {
    ospita(1);
    auto* chat = new gestore_chat;
    dispositivo_rete.aggiungi_gestore(chat);
    ASSERT_EQ(invia_parole(altri_[0], 1000, 0, {'c', 'i', 0}), 1);
    ASSERT_EQ(invia_parole(altri_[0], 102, 0, {42}), 1);
    ASSERT_TRUE(attendi_messaggio(102));
    EXPECT_EQ(chat->gestiti, 1);
    EXPECT_EQ(chat->letti, (std::vector<int32_t>{'c', 'i', 0}));
    // The handler is not asked about the pending event message again.
    EXPECT_TRUE(dispositivo_rete.aggiorna());
    EXPECT_EQ(chat->gestiti, 1);
    EXPECT_TRUE(dispositivo_rete.scarta_pendenti());
    EXPECT_EQ(dispositivo_rete.tipo_ricevuto(), 0);
    dispositivo_rete.rimuovi_gestore(chat);
    rilascia(chat);
}

TEST_F(Dispositivo, MessaggioCortoOstileLanciaSenzaUscireDalPacchetto) {
    ospita(1);
    auto* chat = new gestore_chat;
    chat->leggi_oltre = true;
    dispositivo_rete.aggiungi_gestore(chat);
    // Two words and two stray bytes: the handler reads past its end.
    ASSERT_EQ(invia_parole(altri_[0], 1000, 0, {1, 2}, 2), 1);
    ASSERT_EQ(invia_parole(altri_[0], 102, 0, {}), 1);
    bool lanciato = false;
    ASSERT_TRUE(attendi_che([&] {
        lanciato = lanciato || lancia([] { dispositivo_rete.aggiorna(); });
        return lanciato;
    }));
    EXPECT_EQ(chat->letti, (std::vector<int32_t>{1, 2}));
    // The malformed message is gone; the next one arrives as usual.
    ASSERT_TRUE(attendi_messaggio(102));
    EXPECT_EQ(chat->gestiti, 0);
    dispositivo_rete.rimuovi_gestore(chat);
    rilascia(chat);
}

TEST_F(Dispositivo, ClientVersoIlPadroneDiCasaEErroreDiInvio) {
    // A library host on porte_[0]; the device joins it as a client, and a second client watches.
    connessione_kpn* host = nullptr;
    ASSERT_EQ(kpn_crea_server(porte_[0], 8, "h", password, porte_[1], "host", 1040, &host), 0);
    connessione_kpn* altro = nullptr;
    ASSERT_EQ(kpn_crea_client("127.0.0.1", porte_[0], password, porte_[2], "altro", 0, 1040, &altro), 0);
    altri_.push_back(altro);
    dispositivo_rete.imposta_parametri("", password, 8, "io", "127.0.0.1", porte_[0], porte_[3]);
    ASSERT_TRUE(dispositivo_rete.crea_client());
    EXPECT_EQ(dispositivo_rete.modo, modo_rete_client);
    EXPECT_EQ(dispositivo_rete.id_proprio(), 3);
    ASSERT_TRUE(attendi_giocatori(host, 3));
    ASSERT_TRUE(attendi_giocatori(altro, 3));

    dispositivo_rete.inizia_scrittura();
    dispositivo_rete.scrivi(int32_t(9));
    ASSERT_TRUE(dispositivo_rete.invia(120, -1, invio_affidabile));   // -1: the host
    ricevuto r;
    ASSERT_TRUE(ricevi_entro(host, &r));
    EXPECT_EQ(r.tipo, 120u);
    EXPECT_EQ(r.destinazione, 1);
    EXPECT_FALSE(ricevi_entro(altro, &r, 100));

    // The host goes away: a reliable send fails, the code is kept and the next update reports it.
    kpn_distruggi(host);
    bool fallito = false;
    for (int k = 0; k < 100 && !fallito; ++k) {
        dispositivo_rete.inizia_scrittura();
        dispositivo_rete.scrivi(int32_t(k));
        fallito = !dispositivo_rete.invia(121, 0, invio_affidabile);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(fallito);
    EXPECT_TRUE(dispositivo_rete.errore);
    EXPECT_LT(dispositivo_rete.codice_errore, 0);
    EXPECT_FALSE(dispositivo_rete.aggiorna());
    dispositivo_rete.disattiva();
    EXPECT_FALSE(dispositivo_rete.errore);
    EXPECT_EQ(dispositivo_rete.codice_errore, 0);
}

TEST_F(Dispositivo, ChiusuraEPropriaRiapertura) {
    ospita(0);
    dispositivo_rete.chiudi_se_attivo();
    EXPECT_FALSE(dispositivo_rete.avviato);
    EXPECT_EQ(dispositivo_rete.tipo_ricevuto(), 0);
    dispositivo_rete.chiudi_se_attivo();   // nothing the second time
    const std::string testo = log();
    EXPECT_NE(testo.find("Server ON"), std::string::npos);
    EXPECT_NE(testo.find(" NetDevice = OFF"), std::string::npos);
    EXPECT_TRUE(dispositivo_rete.inizializza());
    EXPECT_TRUE(dispositivo_rete.avviato);
}

TEST_F(Dispositivo, IlServerRegistraChiHaChiuso) {
    ospita(1);
    // A connection that never says hello is closed by the server; the host's device logs it with its id.
    peer_grezzo muto(0);
    ASSERT_TRUE(muto.connetti(porte_[0]));
    EXPECT_TRUE(attendi_che([&] {
        dispositivo_rete.aggiorna();
        return log().find("connessione chiusa: nessun saluto in tempo 3 ") != std::string::npos;
    }, 5000));
    EXPECT_TRUE(muto.chiusa_entro(100));
    EXPECT_EQ(dispositivo_rete.numero_giocatori(), 2);
}
