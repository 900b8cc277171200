/*
 * Exercises descrittore_evento through text files built here and through its network form.
 * sessione makes one session block, file_evento puts the header and count before it, and
 * sostituisci then damages the text where a test needs a broken file. carica looks for the
 * circuit's event file, then for a vehicle list naming the circuit, and otherwise fills in
 * defaults; it returns 0 in each case, so the tests tell the outcomes apart by the fields and the
 * log. The fixture saves the global options, simulation flag and network mode, because tests
 * change them and carica reads them.
 */
#include "DescrittoreEvento.h"
#include "NetDevice.h"
#include "QUV3base.h"
#include "dynamics/supporto_dy.h"
#include "foundation/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void scrivi_file(const std::string& percorso, const std::string& testo)
{
    fs::create_directories(fs::path(percorso).parent_path());
    cartella_temporanea::scrivi(percorso, testo);
}

// One session's lines; with an empty day line the session has none.
std::string sessione(const std::string& tipo, int giri, int secondi, float kmh, const std::string& riga_giorno,
                     const std::string& regole = "0 0 1 0 0 2")
{
    // Type and rule words are read back as hexadecimal, so "10" loads as 0x10. The length is given
    // in seconds but loads as milliseconds, and the speed limit loads multiplied by 0.00055555557.
    // riga_giorno must bring its own line ends.
    return "TIPO: " + tipo + "\n" + riga_giorno + "GIRI: " + std::to_string(giri) + "\nDURATA: " + std::to_string(secondi) +
           "\nLIMITEVELOCITA: " + std::to_string(kmh) + "\nREGOLE: 6 " + regole + "\n";
}

// Vehicle lists start with the same three lines; what follows is NUMSESSIONI in an event file and
// NUMEVENTI in a list.
const std::string intestazione = "CNFG\nCONFIG: EVENTO\nVERSIONE: 1.0\n";

std::string file_evento(const std::vector<std::string>& sessioni)
{
    // The count comes from the vector, so it agrees with the blocks; tests that want a wrong count
    // replace it in the finished text.
    std::string t = intestazione + "NUMSESSIONI: " + std::to_string(sessioni.size()) + "\n";
    for (const auto& s : sessioni)
        t += s;
    return t;
}

bool log_contiene(const std::string& inizio)
{
    // rfind with position 0 can match at the start of the line and nowhere else, so this is a
    // prefix test and whatever follows the prefix is ignored.
    for (const auto& r : cartella_temporanea::righe_log())
        if (r.rfind(inizio, 0) == 0)
            return true;
    return false;
}

class DescrittoreEvento : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals outlive the test, and carica can even write to opzioni_correnti, so
        // TearDown must put all three back.
        salvate_ = opzioni_correnti;
        flag_salvato_ = flag_simulazione;
        modo_salvato_ = dispositivo_rete.modo;
        // Factors of 1 let laps and lengths come through unscaled; a test about scaling or
        // defaults sets its own factors before calling carica.
        opzioni_correnti.lunghezza_prove = 1.0f;
        opzioni_correnti.lunghezza_qualifica = 1.0f;
        opzioni_correnti.lunghezza_gara = 1.0f;
        dispositivo_rete.modo = modo_rete_locale;
        // The filler makes a field that carica leaves unwritten show up as a wrong value instead
        // of a plausible zero.
        std::memset(&d, 0x5A, sizeof d);
    }
    void TearDown() override
    {
        opzioni_correnti = salvate_;
        flag_simulazione = flag_salvato_;
        dispositivo_rete.modo = modo_salvato_;
    }
    // The defaults, each value as the practice factor 0.5 leaves it.
    void atteso_predefinito()
    {
        EXPECT_EQ(d.numero_sessioni, 1);
        // The low two bits of 0x70010 are 0, which makes it a practice session. A caller must
        // therefore set lunghezza_prove to 0.5 first, or the laps and length below do not match.
        EXPECT_EQ(d.tipo[0], 0x70010u);
        EXPECT_EQ(d.giorno[0], 127.0f);
        EXPECT_EQ(d.ora[0], 2.0f);
        EXPECT_EQ(d.giri[0], 500);
        EXPECT_EQ(d.durata[0], 1800000);
        // This is 80 x 0.00055555557, the stored form of 80 km/h.
        EXPECT_EQ(d.limite_velocita[0], 0.044444446f);
        const uint32_t regole[6] = {0, 0, 1, 0, 0, 2};
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(d.regole[0][j], regole[j]) << j;
    }

    cartella_temporanea cartella;
    descrittore_evento d;

private:
    opzioni salvate_;
    int32_t flag_salvato_;
    int modo_salvato_;
};

}  // namespace

TEST_F(DescrittoreEvento, ReadsTheCircuitsEventFileWithAndWithoutTheDayLine)
{
    // Without a day line, day and hour take the default values 127 and 2. The first six letters
    // decide whether the line is there: GIORNOX passes, while GIORN is one letter short and is
    // taken as the next key word.
    struct caso {
        const char* nome;
        std::string riga_giorno;
        float giorno, ora;
    } casi[] = {
        {"day line", "GIORNO: 180.5\nORA: 14.25\n", 180.5f, 14.25f},
        {"no day line", "", 127.0f, 2.0f},
        {"GIORNOX counts as the day line", "GIORNOX 33\nORA: 9.5\n", 33.0f, 9.5f},
        {"GIORN is not the day line", "GIORN\n", 127.0f, 2.0f},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::string s = sessione("10", 5, 600, 60.0f, c.riga_giorno, "1 2 4 8 10 20");
        if (c.riga_giorno == "GIORN\n")
            s = sostituisci(s, "GIRI: ", "");  // GIORN stands for the laps key word
        scrivi_file("circuiti/pista/config/evento_gp.config", file_evento({s}));
        // carica does not set the circuit index, so a value stored by the caller has to survive
        // the load.
        d.indice_circuito = 7;
        ASSERT_EQ(d.carica("gp", "pista"), 0);
        EXPECT_STREQ(d.nome_evento, "gp");
        EXPECT_STREQ(d.nome_circuito, "pista");
        EXPECT_EQ(d.indice_circuito, 7);
        EXPECT_EQ(d.numero_sessioni, 1);
        EXPECT_EQ(d.tipo[0], 0x10u);
        EXPECT_EQ(d.giorno[0], c.giorno);
        EXPECT_EQ(d.ora[0], c.ora);
        EXPECT_EQ(d.giri[0], 5);
        EXPECT_EQ(d.durata[0], 600000);
        // The expected value repeats the float multiplication, so an exact comparison works
        // without a tolerance.
        EXPECT_EQ(d.limite_velocita[0], 60.0f * 0.00055555557f);
        const uint32_t regole[6] = {1, 2, 4, 8, 0x10, 0x20};
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(d.regole[0][j], regole[j]);
    }
}

TEST_F(DescrittoreEvento, ScalesEachSessionByItsTypesFactorTruncatesAndKeepsTwoLaps)
{
    opzioni_correnti.lunghezza_prove = 0.5f;
    opzioni_correnti.lunghezza_qualifica = 0.25f;
    opzioni_correnti.lunghezza_gara = 0.3f;
    // The odd lengths show that seconds become milliseconds before scaling: halving 101 whole
    // seconds first would give 50000, not 50500. Type "11" is 0x11, whose low two bits are 1, so
    // it takes the qualifying factor.
    scrivi_file("circuiti/pista/config/evento_gp.config",
                file_evento({sessione("0", 3, 101, 80, ""), sessione("11", 10, 99, 80, ""),
                             sessione("2", 11, 33, 80, ""), sessione("3", 1, 7, 80, ""), sessione("1000002", 1, 10, 80, "")}));
    ASSERT_EQ(d.carica("gp", "pista"), 0);
    ASSERT_EQ(d.numero_sessioni, 5);
    // practice: 3 x 0.5 = 1.5 -> 1 -> 2 laps, 101000 x 0.5 = 50500 ms
    EXPECT_EQ(d.giri[0], 2);
    EXPECT_EQ(d.durata[0], 50500);
    // qualifying: 10 x 0.25 = 2.5 -> 2, 99000 x 0.25 = 24750
    EXPECT_EQ(d.giri[1], 2);
    EXPECT_EQ(d.durata[1], 24750);
    // race: 11 x 0.3 = 3.3 -> 3, 33000 x 0.3 = 9900
    EXPECT_EQ(d.giri[2], 3);
    EXPECT_EQ(d.durata[2], 9900);
    // type 3 is not scaled; 1 lap still becomes 2
    EXPECT_EQ(d.giri[3], 2);
    EXPECT_EQ(d.durata[3], 7000);
    // the type is the low two bits: 0x1000002 is a race
    EXPECT_EQ(d.giri[4], 2);
    // The lap count cannot prove which factor was used, since 1 x 0.3 truncates to 0 and is raised
    // to 2. The length can: 10000 x 0.3 = 3000.
    EXPECT_EQ(d.durata[4], 3000);
}

TEST_F(DescrittoreEvento, EveryBrokenEventFileGivesTheExactDefaults)
{
    opzioni_correnti.lunghezza_prove = 0.5f;
    // A missing event file sends carica on to the vehicle lists; an empty folder gives it nothing
    // to find there.
    fs::create_directories("veicoli");
    // A valid race of 5 laps differs from the defaults, so a field kept from a partly read file
    // would fail the comparison.
    const std::string buona = sessione("2", 5, 60, 80, "");
    const std::string lunga(80, 'K');
    // Each case breaks one thing in an otherwise good file. Cutting at 80 characters ends the text
    // four letters into LIMITEVELOCITA. The length limit is that of a signed 32-bit count of
    // milliseconds: 2147484 s is 2147484000 ms, above 2147483647, while 2147483 s would still fit.
    struct caso {
        const char* nome;
        std::string testo;  // empty: no event file
        const char* riga;   // a level-2 line that must be in the log
    } casi[] = {
        {"session count 0", file_evento({}), "Exception! num sessioni errato in evento.config! 0 "},
        {"session count 13",
         sostituisci(file_evento({buona}), "NUMSESSIONI: 1", "NUMSESSIONI: 13"), "Exception! num sessioni errato in evento.config! 13 "},
        {"bad magic", sostituisci(file_evento({buona}), "CNFG", "CNFX"), "Exception! tipo file errato "},
        {"missing file", "", "Exception! circuiti/pista/config/evento_gp.config "},
        {"cut short", file_evento({buona}).substr(0, 80), "Exception! fine del file inattesa "},
        {"token of 80 characters", sostituisci(file_evento({buona}), "DURATA:", lunga), "Exception! parola troppo lunga "},
        {"laps not a number", sostituisci(file_evento({buona}), "GIRI: 5", "GIRI: molti"), "Exception! numero errato "},
        {"length past 32 bits in ms", sostituisci(file_evento({buona}), "DURATA: 60", "DURATA: 2147484"),
         "Exception! durata errata in evento.config! "},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // The old log must go, or a line from an earlier case could satisfy this one. The circuit
        // folder goes too, so that the missing file case really has no file.
        fs::remove("log/log.txt");
        fs::remove_all("circuiti");
        if (!c.testo.empty())
            scrivi_file("circuiti/pista/config/evento_gp.config", c.testo);
        ASSERT_EQ(d.carica("gp", "pista"), 0);
        atteso_predefinito();
        EXPECT_TRUE(log_contiene(c.riga)) << cartella_temporanea::ultima_riga_log();
    }
}

TEST_F(DescrittoreEvento, ATokenOf79CharactersStillLoads)
{
    // This is the longest word accepted, one character below the refused case above. It stands in
    // the place of DURATA: and the number after it is still taken as the length, so that key word
    // counts by its position, not its spelling.
    scrivi_file("circuiti/pista/config/evento_gp.config",
                sostituisci(file_evento({sessione("2", 5, 60, 80, "")}), "DURATA:", std::string(79, 'K')));
    ASSERT_EQ(d.carica("gp", "pista"), 0);
    EXPECT_EQ(d.durata[0], 60000);
}

TEST_F(DescrittoreEvento, WithoutAnEventFileTheFirstVehicleListWithTheCircuitIsRead)
{
    opzioni_correnti.lunghezza_prove = 0.5f;
    // Writes the count, then for each entry the circuit name followed by that entry's own session
    // count and blocks.
    auto lista = [](const std::vector<std::pair<std::string, std::string>>& voci) {
        std::string t = intestazione + "NUMEVENTI: " + std::to_string(voci.size()) + "\n";
        for (const auto& v : voci)
            t += "CIRCUITO: " + v.first + "\n" + v.second;
        return t;
    };
    // One session here against two in voluta, so reading the wrong entry already fails on
    // numero_sessioni.
    const std::string altra = "NUMSESSIONI: 1\n" + sessione("1", 9, 90, 80, "");
    const std::string voluta =
        "NUMSESSIONI: 2\n" + sessione("0", 4, 40, 100, "GIORNO: 10\nORA: 11\n") + sessione("2", 6, 60, 80, "");
    // NUMEVENTI bounds the search: with the count lowered to 1, the wanted circuit in second place
    // is not reached and the defaults apply, although its text is in the file.
    struct caso {
        const char* nome;
        std::string testo;
        bool trovato;
    } casi[] = {
        {"second entry", lista({{"altra", altra}, {"pista", voluta}}), true},
        {"first entry", lista({{"pista", voluta}, {"altra", altra}}), true},
        {"circuit missing from the list", lista({{"altra", altra}, {"terza", altra}}), false},
        {"count shorter than the entries", sostituisci(lista({{"altra", altra}, {"pista", voluta}}), "NUMEVENTI: 2", "NUMEVENTI: 1"),
         false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        fs::remove("log/log.txt");
        fs::remove_all("veicoli");
        // A vehicle folder without a list must be passed over, not end the search, whichever
        // folder is visited first.
        fs::create_directories("veicoli/senza_lista/config");
        scrivi_file("veicoli/auto/config/eventi_gp.config", c.testo);
        ASSERT_EQ(d.carica("gp", "pista"), 0);
        if (!c.trovato) {
            atteso_predefinito();
            EXPECT_TRUE(log_contiene("Exception! niente evento in eventi.config "));
            continue;
        }
        ASSERT_EQ(d.numero_sessioni, 2);
        EXPECT_EQ(d.tipo[0], 0u);
        EXPECT_EQ(d.giorno[0], 10.0f);
        EXPECT_EQ(d.ora[0], 11.0f);
        EXPECT_EQ(d.giri[0], 2);         // 4 x 0.5
        EXPECT_EQ(d.durata[0], 20000);   // 40000 x 0.5
        EXPECT_EQ(d.limite_velocita[0], 100.0f * 0.00055555557f);
        EXPECT_EQ(d.tipo[1], 2u);
        // The race factor is still 1 from SetUp, so this session keeps its 6 laps and 60 seconds
        // while the practice session before it is halved.
        EXPECT_EQ(d.giri[1], 6);
        EXPECT_EQ(d.durata[1], 60000);
    }
}

TEST_F(DescrittoreEvento, NoEventFileAndNoVehiclesFolderGivesTheDefaults)
{
    opzioni_correnti.lunghezza_prove = 0.5f;
    // Here even the folder of vehicles is absent; that is logged, yet the load still succeeds with
    // the defaults.
    ASSERT_EQ(d.carica("gp", "pista"), 0);
    atteso_predefinito();
    EXPECT_TRUE(log_contiene("Exception! veicoli/ "));
}

TEST_F(DescrittoreEvento, KeepsTheSimulationBitAndOptionAndClearsTheOptionInANetworkGame)
{
    scrivi_file("circuiti/pista/config/evento_gp.config", file_evento({sessione("2", 5, 60, 80, "")}));
    // The descriptor keeps the low bit of the flag: 3 gives 1 here, and 2 gives 0 below.
    flag_simulazione = 3;
    opzioni_correnti.opzione_simulazione = 4;
    ASSERT_EQ(d.carica("gp", "pista"), 0);
    EXPECT_EQ(d.bit_simulazione, 1);
    EXPECT_EQ(d.opzione_simulazione, 4);

    dispositivo_rete.modo = modo_rete_server;
    flag_simulazione = 2;
    ASSERT_EQ(d.carica("gp", "pista"), 0);
    EXPECT_EQ(d.bit_simulazione, 0);
    EXPECT_EQ(d.opzione_simulazione, 0);
    // The clearing reaches the global options as well as the descriptor, so the 4 set above is
    // gone after a load in a network game.
    EXPECT_EQ(opzioni_correnti.opzione_simulazione, 0);
}

TEST_F(DescrittoreEvento, TheNetworkFormRoundTripsWithoutRuleWords)
{
    scrivi_file("circuiti/pista/config/evento_demo5.config",
                file_evento({sessione("10", 5, 60, 80, "GIORNO: 1\nORA: 2\n", "1 2 3 4 5 6"), sessione("2", 7, 70, 90, "")}));
    ASSERT_EQ(d.carica("demo5", "pista"), 0);
    // carica leaves the index alone, so it is set by hand to have a known value to send.
    d.indice_circuito = 3;
    registratore_prova r(256);
    d.scrivi_rete(r);
    // "demo5": the length word, "demo" and then '5' in the high byte
    ASSERT_GE(r.numero, 3);
    EXPECT_EQ(r.parola(0), 5u);
    EXPECT_EQ(r.parola(1), 0x64656D6Fu);
    EXPECT_EQ(r.parola(2), 0x35000000u);
    // two names of 2 and 3 words, 4 words, 6 per session
    EXPECT_EQ(r.numero, 3 + 3 + 4 + 2 * 6);

    r.riavvolgi();
    descrittore_evento c;
    // With this filler, the zero rule words expected below prove that leggi_rete clears them,
    // although the first session sent had rules 1 to 6.
    std::memset(&c, 0x77, sizeof c);
    ASSERT_TRUE(c.leggi_rete(r));
    // The reader must use up exactly what the writer produced, or data following the record in a
    // stream would be read out of step.
    EXPECT_EQ(r.posizione, r.numero);
    EXPECT_STREQ(c.nome_evento, "demo5");
    EXPECT_STREQ(c.nome_circuito, "pista");
    EXPECT_EQ(c.indice_circuito, 3);
    EXPECT_EQ(c.bit_simulazione, d.bit_simulazione);
    EXPECT_EQ(c.opzione_simulazione, d.opzione_simulazione);
    ASSERT_EQ(c.numero_sessioni, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.tipo[i], d.tipo[i]);
        EXPECT_EQ(c.giorno[i], d.giorno[i]);
        EXPECT_EQ(c.ora[i], d.ora[i]);
        EXPECT_EQ(c.giri[i], d.giri[i]);
        EXPECT_EQ(c.durata[i], d.durata[i]);
        EXPECT_EQ(c.limite_velocita[i], d.limite_velocita[i]);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(c.regole[i][j], 0u);
    }
}

TEST_F(DescrittoreEvento, TheNetworkReaderRefusesWhatTheRecordCannotHold)
{
    // Builds a raw message whose counts may contradict its content. Names are padded to whole
    // words, so 31 characters take (31 + 3) / 4 = 8 words and a negative length takes none.
    auto modulo = [](int32_t lunghezza_nome, int32_t sessioni, int parole_sessioni) {
        std::vector<int32_t> w{lunghezza_nome};
        for (int i = 0; i < (std::max(lunghezza_nome, 0) + 3) / 4; ++i)
            w.push_back(0x41414141);
        // A one-character second name, its character in the high byte, then three zero words and
        // the session count.
        w.insert(w.end(), {1, 0x42000000, 0, 0, 0, sessioni});
        for (int i = 0; i < parole_sessioni; ++i)
            w.push_back(2);
        return w;
    };
    // The limits are 31 characters, leaving room for the ending zero, and 1 to 12 sessions. A
    // session needs six words, so 72 fill twelve of them, while 11 are one short for two.
    struct caso {
        const char* nome;
        std::vector<int32_t> parole;
        bool accettato;
    } casi[] = {
        {"31-character name, 12 sessions", modulo(31, 12, 72), true},
        {"32-character name", modulo(32, 1, 6), false},
        {"negative name length", modulo(-4, 1, 6), false},
        {"0 sessions", modulo(4, 0, 0), false},
        {"13 sessions", modulo(4, 13, 78), false},
        {"sessions cut short", modulo(4, 2, 11), false},
        {"name cut short", {8, 0x41414141}, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        registratore_prova r(256);
        for (int32_t w : c.parole)
            r.scrivi(w);
        r.riavvolgi();
        descrittore_evento x;
        std::memset(&x, 0x33, sizeof x);
        descrittore_evento prima = x;
        fs::remove("log/log.txt");
        EXPECT_EQ(x.leggi_rete(r), c.accettato);
        if (c.accettato) {
            EXPECT_EQ(std::strlen(x.nome_evento), 31u);
            EXPECT_EQ(x.numero_sessioni, 12);
            // Every session word in the message is 2, so the last session's laps show that all
            // twelve were read.
            EXPECT_EQ(x.giri[11], 2);
        } else {
            // A refused message must leave the record as it was, byte for byte, even when the
            // fault appears only after the names have been read.
            EXPECT_EQ(std::memcmp(&x, &prima, sizeof x), 0);
            EXPECT_TRUE(log_contiene("Exception! descrittore evento errato "));
        }
    }
}

TEST_F(DescrittoreEvento, TheDemoEventLoadsForTheDefaultSeriesOnTheDefaultCircuit)
{
    const char* sorgenti = std::getenv("QUV_SOURCE_DIR");
    ASSERT_NE(sorgenti, nullptr);
    fs::create_directories("circuiti/demo");
    fs::copy(fs::path(sorgenti) / "content/data/circuiti/demo/config", "circuiti/demo/config", fs::copy_options::recursive);
    opzioni o;
    o.imposta_predefiniti();
    // Start from an empty log, because the silence checked after the load is what shows that the
    // demo file was read without falling back to defaults; the return value would be 0 either way.
    fs::remove("log/log.txt");
    ASSERT_EQ(d.carica(o.serie_corrente, o.evento_corrente), 0);
    EXPECT_TRUE(cartella_temporanea::righe_log().empty()) << cartella_temporanea::ultima_riga_log();
    ASSERT_EQ(d.numero_sessioni, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tipo_evento::tipo(d.tipo[i]), i);  // practice, qualifying, race
        // The factors in opzioni_correnti are still 1 from SetUp, so these bounds apply to the
        // laps as written in the demo file, apart from the minimum of two.
        EXPECT_GE(d.giri[i], 2);
        EXPECT_LE(d.giri[i], 10);
        const uint32_t regole[6] = {0, 0, 1, 0, 0, 2};
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(d.regole[i][j], regole[j]);
    }
}
