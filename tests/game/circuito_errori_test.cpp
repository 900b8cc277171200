// Circuits that do not load: each cause is logged, then the load's own line, and nothing is left behind.
#include <string>

#include "aiuto_circuito.h"

namespace {

// The text a failed load ends with, whatever the cause. The cause itself is found only in the log,
// so the tests check the two separately.
constexpr const char* errore_ctp = "ERRORE FATALE: impossibile caricare ctp";

// Other tests here rely on the count of 12: the table replaces the text "SEZIONI 12", and index 12
// is the first one past the last segment, 11.
parametri_circuito piccolo(int tipo = 1)
{
    parametri_circuito p;
    p.segmenti = 12;
    p.inizio_corsia_box = -1;
    p.tipo_geometria = tipo;
    return p;
}

// True when a log line holds the message as a level-2 or level-3 line.
bool registrato(const std::string& messaggio)
{
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // space after the message is part of the prefix: a log line whose text runs on without a space
    // at that point does not match.
    for (const std::string& r : cartella_temporanea::righe_log())
        if (r.rfind("Exception! " + messaggio + " ", 0) == 0 || r.rfind("ERRORE! " + messaggio + " ", 0) == 0)
            return true;
    return false;
}

// One edit of a good fixture and the log line it has to cause. The text in da must occur in the
// fixture of that geometry type, which is why the mesh rows use type 11.
struct rifiuto {
    const char* nome;
    int tipo;              // geometry type of the fixture
    const char* da;        // text replaced in the fixture
    // Null stands for the over-long number, which is built at run time and cannot be a literal of
    // the table.
    const char* a;
    const char* messaggio; // the cause's log line
};

}  // namespace

TEST(CircuitoErrori, EachRefusalLogsItsCauseThenFailsTheLoad)
{
    // With "1." in front, the number is 82 characters long. It is made of valid digits, so its
    // length is what gets it refused.
    const std::string lungo(80, '7');
    const std::string numero_lungo = "1." + lungo;
    // Versions are compared character by character: "1.3" is newer than "1.20" because '3' is
    // greater than '2', although 3 is less than 20. In the mesh segment code the last hexadecimal
    // digit c is 12, the first index past segments 0 to 11. The index rows try both directions,
    // 99999 above the range and -1 or -5 below it.
    const rifiuto casi[] = {
        {"magic", 1, "QUVM TIPO", "QUVX TIPO", "errore nel file ctp"},
        {"type word", 1, "CIRCUITO", "CIRCUITOX", "file di tipo errato!"},
        {"newer engine", 1, "VERSIONE 1.20", "VERSIONE 1.21", "circuito richiede versione engine QUV3 piu recente!"},
        {"newer engine, byte-wise", 1, "VERSIONE 1.20", "VERSIONE 1.3", "circuito richiede versione engine QUV3 piu recente!"},
        {"geometry 10", 1, "GEOMETRIA 1\n", "GEOMETRIA 10\n", "geometria tipo 10 in circuito non piu' supportata!"},
        {"surface key C", 11, "ASCIUTTO 0.0005", "CASCIUTTO 0.0005", "Formato Pista Errato!"},
        {"wet key C", 11, "BAGNATO 0.0004", "C 0.0004", "Formato Pista Errato!"},
        {"68 cells", 1, "CELLE 9", "CELLE 68", "numero di celle non valido nel circuito"},
        {"3 segments", 1, "SEZIONI 12", "SEZIONI 3", "numero di segmenti non valido nel circuito"},
        {"mesh vertex index", 11, "T D C 4000000 0 ", "T D C 4000000 99999 ", "vertice di triangolo inesistente"},
        {"mesh normal index", 11, "T D C 4000000 0 10 11 0 ", "T D C 4000000 0 10 11 -1 ", "normale di triangolo inesistente"},
        {"mesh segment code", 11, "T D C 4000000 ", "T D C 400000c ", "segmento di triangolo fuori dal circuito"},
        {"mesh wall vertex", 11, "M D C 4000000 ", "M D C 4000000 -5 ", "vertice di muro inesistente"},
        {"grid not a power of two", 11, "LATO 32", "LATO 30", "griglia terreno non valida"},
        {"a number too long", 1, "V1 0.25", nullptr, "parola troppo lunga nel file"},
        {"not a number", 1, "SEZIONI 12", "SEZIONI dodici", "numero intero non valido nel file"},
    };
    for (const rifiuto& k : casi) {
        cartella_temporanea t;
        const std::string a = k.a ? std::string(k.a) : "V1 " + numero_lungo;
        scrivi_circuito_prova("errato", sostituisci(testo_circuito(piccolo(k.tipo)), k.da, a));
        // A load that succeeds gives a null pointer here, which EXPECT_STREQ counts as different
        // from the text, so an edit that is wrongly accepted fails the row.
        EXPECT_STREQ(errore_caricamento("errato"), errore_ctp) << k.nome;
        EXPECT_TRUE(registrato(k.messaggio)) << k.nome << "\n" << cartella_temporanea::ultima_riga_log();
        // The load's own line has to be the last one. Together with the check before it, this
        // proves the order: the cause is logged first, then the failure of the load.
        EXPECT_EQ(cartella_temporanea::ultima_riga_log().rfind(std::string("Exception! ") + errore_ctp + " ", 0), 0u)
            << k.nome;
    }
}

// The cuts fall in the first words, at 300 characters, in the middle and 20 characters before the
// end, for a file without a mesh and one with it. Which read runs out depends on the cut, so only
// the load's final message is compared.
TEST(CircuitoErrori, AFileCutShortFailsWherever)
{
    for (int tipo : {1, 11}) {
        const std::string testo = testo_circuito(piccolo(tipo));
        for (size_t lunghezza : {size_t(10), size_t(300), testo.size() / 2, testo.size() - 20}) {
            cartella_temporanea t;
            scrivi_circuito_prova("corto", testo.substr(0, lunghezza));
            EXPECT_STREQ(errore_caricamento("corto"), errore_ctp) << tipo << " " << lunghezza;
        }
    }
}

TEST(CircuitoErrori, AMissingFileIsTheFileLayersLine)
{
    cartella_temporanea t;
    EXPECT_STREQ(errore_caricamento("assente"), errore_ctp);
    // The log message for a file that cannot be opened is its path, so the path takes the place of
    // a cause's text.
    EXPECT_TRUE(registrato("circuiti/assente/modelli/circuito.quvm"));
}

TEST(CircuitoErrori, LimitsOfNameCellsAndSegments)
{
    struct caso { std::string nome; int celle, segmenti; bool carica; };
    // Each pair changes one quantity across its limit and keeps the others at good values: names
    // of 46 and 47 characters, 67 and 68 cells, 4 and 3 segments. The counts go to the generator,
    // whereas the table of refusals edits only the number in a finished text.
    const caso casi[] = {
        {std::string(46, 'n'), 9, 12, true}, {std::string(47, 'n'), 9, 12, false},
        {"celle", 67, 12, true},             {"celle", 68, 12, false},
        {"segmenti", 9, 4, true},            {"segmenti", 9, 3, false},
    };
    for (const caso& k : casi) {
        cartella_temporanea t;
        parametri_circuito p = piccolo();
        p.celle = k.celle;
        p.segmenti = k.segmenti;
        scrivi_circuito_prova(k.nome, testo_circuito(p));
        // Null means that the circuit loaded; otherwise this is the text of the fatal error.
        const char* e = errore_caricamento(k.nome.c_str());
        if (k.carica)
            EXPECT_EQ(e, nullptr) << k.nome << " " << k.celle << " " << k.segmenti << " "
                                  << cartella_temporanea::ultima_riga_log();
        else
            EXPECT_STREQ(e, errore_ctp) << k.nome << " " << k.celle << " " << k.segmenti;
    }
}

TEST(CircuitoErrori, ThePitEntryMustLieBeyondSegment250)
{
    for (int inizio : {251, 252}) {
        cartella_temporanea t;
        // The demo's own parameters are needed here, since the 12-section fixture has no segment
        // 250 at all.
        parametri_circuito p;
        p.inizio_corsia_box = inizio;
        scrivi_circuito_prova("corsia", testo_circuito(p));
        const char* e = errore_caricamento("corsia");
        // 251 is the last entry refused and 252 the first accepted, so a limit moved by one in
        // either direction fails one of the two passes.
        if (inizio == 251) {
            EXPECT_STREQ(e, errore_ctp);
            EXPECT_TRUE(registrato("ingresso pitlane troppo arretrato o inesistente!"));
        } else {
            EXPECT_EQ(e, nullptr) << cartella_temporanea::ultima_riga_log();
        }
    }
}

TEST(CircuitoErrori, NoCellAcrossTheCentreLine)
{
    cartella_temporanea t;
    parametri_circuito p = piccolo();
    // The load looks for a cell with the centre line between its boundaries to lay the AI's path.
    // With no boundary at or below 0 there is none to find.
    p.spostamento_laterale = 20.0f;  // every boundary on the positive side
    scrivi_circuito_prova("storto", testo_circuito(p));
    EXPECT_STREQ(errore_caricamento("storto"), errore_ctp);
    EXPECT_TRUE(registrato("impossibile trovare percorso IA"));
}

TEST(CircuitoErrori, ABadRubberFileFailsTheLoad)
{
    struct caso { const char* testo; const char* messaggio; };
    // The first text has a wrong opening word, the second a right one but another type after
    // CONFIG. Both announce 0 points, so the refusal comes from the header and not from the data.
    const caso casi[] = {
        {"XXXX\n\nCONFIG: GOMMATURA\nVERSIONE: 1.0\n\nNUMPUNTI: 0\n", "errore nel file gommatura.config"},
        {"CNFG\n\nCONFIG: ALTRO\nVERSIONE: 1.0\n\nNUMPUNTI: 0\n", "file di tipo errato!"},
    };
    for (const caso& k : casi) {
        cartella_temporanea t;
        scrivi_circuito_prova("gomma", testo_circuito(piccolo()));
        // Written after the fixture, so that this text is the one in place when the circuit loads.
        cartella_temporanea::scrivi("circuiti/gomma/config/gommatura.config", k.testo);
        EXPECT_STREQ(errore_caricamento("gomma"), errore_ctp) << k.messaggio;
        EXPECT_TRUE(registrato(k.messaggio)) << k.messaggio;
    }
}

TEST(CircuitoErrori, AccessorsOutOfRangeAreFatal)
{
    cartella_temporanea t;
    scrivi_circuito_prova("accessi", testo_circuito(piccolo()));
    circuito_tenuto c(carica_circuito("accessi"));
    ASSERT_NE(c.c, nullptr);
    const float p[3] = {0, 0, 0};
    float out[3];
    triangolo_terreno_dy* h = nullptr;
    // Segments run from 0 to 11, so 12 is the first index out of range. These accessors stop with
    // a fatal error instead of wrapping, unlike the operations at the end of this test.
    EXPECT_FATALE(c->coordinata_laterale(p, 12), "Ctp errato");
    EXPECT_FATALE(c->localizza(p, 12, &h), "Ctp errato");
    // The position code carries a zone as well as an index; a valid zone does not excuse the bad
    // index.
    EXPECT_FATALE(c->punto_laterale(crea_codice_posizione(zona_corsia_box, 12), out, 0, 0), "Ctp errato");
    EXPECT_FATALE(c->laterale_box(0xFFFF, 0.5f), "Ctp errato");
    EXPECT_FATALE(c->deposita_gomma(12, 0, 1, 1), "Ctp errato");
    EXPECT_FATALE(c->distanza_box(3), "Box errato");        // 12 - 5 - 3 x 5 < 0
    EXPECT_FATALE(c->posizione_lecca_lecca(3, out, 1.0f), "Box errato");
    // Slot 2 still has a segment, 12 - 3 - 2 x 4 = 1, so 3 is the first slot that falls off the
    // circuit.
    EXPECT_FATALE(c->posizione_griglia(3, out), "Griglia errata");  // 12 - 3 - 3 x 4 < 0
    EXPECT_FATALE(c->ostacolo(6), "Ostacolo errato");
    // The lower end of the range is tested through the other obstacle accessor.
    EXPECT_FATALE(c->posizione_ostacolo(-1, out), "Ostacolo errato");
    EXPECT_FATALE(c->aggiungi_segno(-1, 0, 0, 0, 0, 0.3f, 0.2f), "Ruota illegale");
    // The wrapping operations take the index modulo the count.
    c->imposta_traiettoria(12, 1.25f);
    // 12 modulo 12 is 0, so the value written at 12 has to be found in segment 0.
    EXPECT_EQ(c->segmenti[0].traiettoria, 1.25f);
    c->vettore_tra_punti(12, 0, out, 1.0f, 1.0f);
    // Index 12 wraps to 0, which makes both ends the same point, and the vector between them has
    // no length in x or z.
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[2], 0.0f, 1e-6);
    const float scia[3] = {0.01f, 0.0f, 0.02f};
    c->aggiungi_scia(12, scia, 1000, 0.0f, 1.0f);
    // The time passed with index 12 has to arrive in the first segment's wake.
    EXPECT_EQ(c->segmenti[0].scia.tempo_ultimo, 1000);
}
