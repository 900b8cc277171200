// Component files of the powertrain, brakes, steering and electronics: setup round trips, checksum
// coverage and load errors.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/cartella_temporanea.h"
#include "CorpoRigidoDYX.h"
#include "ElettronicaDYX.h"
#include "MeccanicaFreniDYX.h"
#include "MeccanicaSterzoDYX.h"
#include "MeccanicaTrasmissioneDYX.h"
#include "supporto_trasmissione.h"

using namespace prova_trasmissione;

namespace {

// These constants are minimal files that load without error, one per kind of component. The tables
// further down quote fragments of them word for word, such as "DIMENSIONI 0 100", so a number or
// space changed here needs the same change in each row that quotes it.
const std::string SERBATOIO = "DYXM TIPO: SERBATOIO VERSIONE: 1.0\nDIMENSIONI 0 100 10\n";
// NUMPUNTICOPPIA 2 goes with two numbers on each of the GIRI, COPPIA, FRENO and TURBO lines.
// Change the count and the four lists together, as the zero-point case of the malformed files
// does.
const std::string MOTORE =
    "DYXM TIPO: MOTORE VERSIONE: 4.2\nNOME prova\nNUMPUNTICOPPIA 2\nGIRI 2000 6000\nCOPPIA 1 0.8\nFRENO -0.5 -1\n"
    "TURBO 0 0\nMINROTAZIONE 1000\nMAXROTAZIONE 8000\nLIMITATORE 7000\nINERZIA 0.1\nCOPPIAMAX(KGM) 20\n"
    "FRENOMOT(KGM) 5\nSOVRALIM(KGM) 0\nMAXCARICTIRO 20\nMAXCARICRILASC 5\nGASLAG 0\nTURBOLAG 0\n"
    "CONSUMO(KG/S) 0.01\nVITAMEDIA(MJ) 100 300\n";
// The kind is called "frizione" in crea and in the file name, but the header word is ACCOPPIAMENTO
// and the load error says "accoppiamento".
const std::string FRIZIONE =
    "DYXM TIPO: ACCOPPIAMENTO VERSIONE: 1.0\nTIPOACCOPPIAMENTO 0\nCOPPIAMAXTRASF(KGM) 60\nINERZIA 0.05\n"
    "STACCOFRIZIONE 0.1 0.9\nSOGLIEANTISTALLO(RPM) 800 1200\nVITAMEDIA(MJ) 1000 2000\n";
const std::string CAMBIO =
    "DYXM TIPO: SCATOLACAMBIO VERSIONE: 2.0\nNOME prova\nMARCE 5\nFOLLE 1\nMARCIA -0.3 -0.3 1\nMARCIA 0 0 1\n"
    "MARCIA 0.25 0.3 5\nMARCIA 0.4 0.5 5\nMARCIA 0.6 0.7 5\nMINVELTIRO 3500\nMAXVELSALITA 7000\n"
    "MAXVELSCALATA 8000\nMINVELSCALATA 4000\nINERZIA 0.02\nEFFICIENZA 0.95\nMS_SALITA 80\nMS_SCALATA 100\n"
    "MOLTSTRAPPO 1\nVITAMEDIA(MJ) 100 300\n";
const std::string DIFFERENZIALE =
    "DYXM TIPO: DIFFERENZIALE VERSIONE: 4.0\nEFFICIENZA 0.98\nEFFICINTERNA 0.95\nINERZIA 0.02\n"
    "RAPPORTOPONTE 0.22 0.27 10\nRIPARTIZIONE 0.4 0.6 4\nTIPOBLOCCOREAZ 17\nTIROLO 2 4 4\nRILASCIOLO 1.5 3 3\n"
    "TIROHI 1 2 2\nRILASCIOHI 1 2 2\nSOGLIA 50 150 4\nTIPOBLOCCOSLIT 0\nPRECARICA(KGM) 2 10 8\nESPONENTE 1\n"
    "LAGSLITT 50\nVITAMEDIA(MJ) 5000 8000\n";
const std::string FRENO =
    "DYXM TIPO: FRENORUOTA VERSIONE: 1.0\nTIPOFRENO: 0\nDIMENSIONI 0 1 2\nPASTIGLIE 0 1 2\nRAPPVENTILVROT 0.2 0.6 4\n"
    "MASSAD1 3 5\nINERZIAD1 0.02 0.04\nRAGGIOFRENOD1 0.12 0.15\nARAFFREDAMD1 0.05 0.08\nCAPACTERMICAD1 1500 2500\n"
    "ATTRITOP1 0.40 0.50\nTEMPOTTIMAP1 350 450\nTEMPDIMEZP1 300 350\nAREAPOMPANTIP1 0.002 0.003\n"
    "VITAMIND1(MJ) 200 300\nVITAMAXD1(MJ) 300 400\n";
const std::string POMPA =
    "DYXM TIPO: POMPAFRENI VERSIONE: 2.0\nTIPOIMPFRENI 0\nMODIFINCORSA 1\nFRENATAMAX 800 1600 8\n"
    "RIPARTIZIONE 35 45 10\nAREACILINANT 0.0005\nAREACILINPOS 0.0005\nNUMRUOTEANT 2\nNUMRUOTEPOS 2\n";
const std::string MANO =
    "DYXM TIPO: FRENOSTAZIONAMENTO VERSIONE: 1.0\nTIPOIMPFRENI 0\nFRENATAMAX 1000 3000 4\nAREATOTCIL 1\nNUMRUOTE 2\n";
// NUMRUOTE 2 is matched by two ACKERMAN and RAPPORTO pairs, one for each wheel, with opposite
// ACKERMAN signs.
const std::string STERZO =
    "DYXM TIPO: SCATOLASTERZO VERSIONE: 1.0\nINERZIA 0.1\nMAXANGOLOBASE 25\nRAPPBASE 0.07 0.09 4\n"
    "NONLINEARITA 0 0.5 5\nMAXCOPPIAFF 20\nNUMRUOTE 2\nACKERMAN 0.3\nRAPPORTO 1.0\nACKERMAN -0.3\nRAPPORTO 1.0\n";
const std::string ABS =
    "DYXM TIPO: ABS VERSIONE: 1.0\nSBLOCCOINITANT 8 15 7\nSBLOCCOTOTANT 10 30 4\nSBLOCCOINITPOS 8 15 7\n"
    "SBLOCCOTOTPOS 10 30 4\nNUMRUOTEANT 2\nNUMRUOTEPOS 2\n";
const std::string ASR =
    "DYXM TIPO: ASR VERSIONE: 1.0\nSTARTLO 10 20 5\nCUTOFFLO 10 30 4\nSTARTHI 5 10 5\nCUTOFFHI 10 20 4\n"
    "SOGLIA 50 150 4\nNUMRUOTE 2\n";
// NUMRAPPORTI 2 5 is a half-open range: gears 2, 3 and 4 have a map, which is 5 - 2 = 3 gears and
// agrees with the three DEFAULT lines.
const std::string MAPPA =
    "DYXM TIPO: MAPPAMOTORE VERSIONE: 1.0\nTIPOMAPPATURA 0\nNUMPROGRAMMI 2\nNUMRAPPORTI 2 5\nMAPPAGAS 50 100 10\n"
    "MAPPAFRENO 0 100 10\nDEFAULT 100 100\nDEFAULT 100 100\nDEFAULT 100 100\n";
// This kind has its own header word, QUVM, and its own extension, so the code that writes files
// treats it apart from the others.
const std::string KERS =
    "QUVM TIPO: KERS X X\nTIPOKERS 0\nINERZIA 0.01\nEFFICIENZACAR 0.7\nEFFICIENZAPOT 0.8\nMAXCARICA 60000\n"
    "MAXPOTENZA 60000\nMAXACCUMULO 400000\nLAGPOLARITA 0.95\nSTARTCARICA 30 60 3\nCUTOFFCARICA 10 30 2\n"
    "STARTPOTENZA 30 60 3\nCUTOFFPOTENZA 10 30 2\nMAXCOPPIACAR 5 20 3\nMAXCOPPIAPOT 5 20 3\nVITAMEDIA(KWH) 100 200 1\n";

// Builds every kind of this issue from the files of a folder, with the helpers they link to.
class FileTrasmissione : public ProvaComponenti {
protected:
    const float cdm[3] = {0, 0, 0};
    // These four are created by SetUp and released by TearDown. crea hands them to the components
    // as partners, so components built in one test share the same wheel, tank, engine and body.
    ruota_prova* ruota = nullptr;
    serbatoio_dy* serbatoio = nullptr;
    motore_dy* motore = nullptr;
    corpo_rigido_dy* corpo = nullptr;

    void SetUp() override
    {
        // The base set-up runs before anything is written and the base tear-down runs last, so the
        // helpers live entirely within the base fixture's lifetime.
        ProvaComponenti::SetUp();
        // Each file takes the name of its kind, which lets crea(tipo, tipo) load the valid file.
        // The first element has to spell out std::pair: the list's element type is deduced from
        // it, and the bare braces that follow convert to that type.
        for (auto [nome, testo] : {std::pair{"serbatoio", SERBATOIO}, {"motore", MOTORE}, {"frizione", FRIZIONE},
                                   {"cambio", CAMBIO}, {"differenziale", DIFFERENZIALE}, {"freno", FRENO},
                                   {"pompa", POMPA}, {"mano", MANO}, {"sterzo", STERZO}, {"abs", ABS}, {"asr", ASR},
                                   {"mappa", MAPPA}})
            scrivi(nome, testo);
        scrivi("kers", KERS, ".quvm");
        ruota = nuova_ruota(1.0f, 0.0f);
        serbatoio = new serbatoio_dy("serbatoio", cdm, 0, 0, 0);
        // The engine takes the wheel and the tank and loads its file in the constructor, so both
        // partners and the "motore" file must exist by now.
        motore = new motore_dy("motore", ruota, serbatoio, 0, 0, 0, 0, 1);
        corpo = new corpo_rigido_dy("CORP");
    }
    void TearDown() override
    {
        // Release runs in the reverse order of creation, so the engine goes before the tank and
        // wheel it was given.
        rilascia(corpo);
        rilascia(motore);
        rilascia(serbatoio);
        rilascia(ruota);
        ProvaComponenti::TearDown();
    }

    // Builds one component of kind tipo from the file called nome. The two are separate so that a
    // test can load an altered file, such as "variante" or "rotto", as any kind. The caller owns
    // the result, and either puts it in a rif or passes it to rilascia. An exception from a
    // constructor that refuses its file passes straight through to the caller.
    componente_dy* crea(const std::string& tipo, const std::string& nome)
    {
        const char* n = nome.c_str();
        if (tipo == "serbatoio")
            return new serbatoio_dy(n, cdm, 0, 0, 0);
        if (tipo == "motore")
            return new motore_dy(n, ruota, serbatoio, 0, 0, 0, 0, 1);
        if (tipo == "frizione")
            return new accoppiamento_dy(n, ruota);
        if (tipo == "cambio")
            return new scatola_cambio_dy(n, ruota);
        // One test wheel is passed for both of the differential's wheel arguments.
        if (tipo == "differenziale")
            return new differenziale_dy(n, ruota, ruota);
        if (tipo == "freno")
            return new freno_ruota_dy(n, ruota, nullptr);
        if (tipo == "pompa")
            return new pompa_freno_dy(n);
        if (tipo == "mano")
            return new freno_stazionamento_dy(n);
        if (tipo == "sterzo")
            return new scatola_sterzo_dy(n);
        if (tipo == "abs")
            return new controllo_abs_dy(n);
        if (tipo == "asr")
            return new controllo_asr_dy(n);
        if (tipo == "mappa")
            return new controllo_mappatura_dy(n);
        // The kers links to the fixture's own engine and body, so it works only between SetUp and
        // TearDown.
        if (tipo == "kers")
            return new kers_dy(n, motore, corpo);
        // A misspelt kind is reported with its name. ADD_FAILURE is used because FAIL returns
        // without a value and cannot compile in a function that returns a pointer. The test goes
        // on after it, with a null component.
        ADD_FAILURE() << tipo;
        return nullptr;
    }
};

// The adjustable records and the extra setup integers of a component.
struct regolabili {
    std::vector<regolazione_dy*> valori;
    std::vector<int32_t*> interi;
};

// Finds the concrete class by trying dynamic_cast for each kind in turn. The engine, tank and
// clutch have no branch here and give two empty lists. A new adjustable field has to be added to
// its branch, or the round trip will not notice that it is lost.
regolabili di(componente_dy* c)
{
    regolabili r;
    if (auto* g = dynamic_cast<scatola_cambio_dy*>(c)) {
        // The bound is the count read from the file, so with MARCE 5 the neutral and reverse
        // records are listed too.
        for (int i = 0; i < g->numero_marce.valore; i++)
            r.valori.push_back(&g->marce[i]);
        r.interi.push_back(&g->modo_);
    } else if (auto* d = dynamic_cast<differenziale_dy*>(c)) {
        r.valori = {&d->rapporto_ponte, &d->ripartizione, &d->tiro_lo, &d->rilascio_lo, &d->tiro_hi,
                    &d->rilascio_hi, &d->soglia, &d->precarica};
    } else if (auto* f = dynamic_cast<freno_ruota_dy*>(c)) {
        r.valori = {&f->dimensioni, &f->pastiglie, &f->ventilazione};
    } else if (auto* p = dynamic_cast<pompa_freno_dy*>(c)) {
        r.valori = {&p->frenata_max, &p->ripartizione};
    } else if (auto* m = dynamic_cast<freno_stazionamento_dy*>(c)) {
        r.valori = {&m->frenata_max};
    } else if (auto* s = dynamic_cast<scatola_sterzo_dy*>(c)) {
        r.valori = {&s->rapporto_base, &s->non_linearita};
    } else if (auto* a = dynamic_cast<controllo_abs_dy*>(c)) {
        r.valori = {&a->sblocco_inizio_ant, &a->sblocco_totale_ant, &a->sblocco_inizio_post, &a->sblocco_totale_post};
        r.interi.push_back(&a->attivo_);
    } else if (auto* t = dynamic_cast<controllo_asr_dy*>(c)) {
        r.valori = {&t->inizio_lo, &t->taglio_lo, &t->inizio_hi, &t->taglio_hi, &t->soglia};
        r.interi.push_back(&t->attivo_);
    } else if (auto* mp = dynamic_cast<controllo_mappatura_dy*>(c)) {
        // Walks the gears from rapporti.valore up to but not including valore2. With two programs
        // and NUMRAPPORTI 2 5 this gives 2 x 3 x 2 = 12 records, gas and brake alternating.
        for (int p = 0; p < mp->numero_programmi.valore; p++)
            for (int g = mp->rapporti.valore; g < mp->rapporti.valore2; g++) {
                r.valori.push_back(&mp->mappa_gas[p][g]);
                r.valori.push_back(&mp->mappa_freno[p][g]);
            }
        r.interi.push_back(&mp->programma);
    } else if (auto* k = dynamic_cast<kers_dy*>(c)) {
        r.valori = {&k->inizio_carica, &k->taglio_carica, &k->inizio_potenza, &k->taglio_potenza,
                    &k->max_coppia_carica, &k->max_coppia_potenza};
    }
    return r;
}

// Two components are loaded from the same file. The first is altered and writes its setup, the
// second reads it, and then the two must agree. A field that is left out on writing or reading, or
// taken in the wrong order, shows up as a difference under its label.
TEST_F(FileTrasmissione, SetupRoundTripOverEveryAdjustableComponent)
{
    // The engine, tank and clutch are absent because di lists nothing adjustable for them.
    for (const char* tipo : {"cambio", "differenziale", "freno", "pompa", "mano", "sterzo", "abs", "asr", "mappa", "kers"}) {
        SCOPED_TRACE(tipo);
        rif<componente_dy> a(crea(tipo, tipo)), b(crea(tipo, tipo));
        regolabili ra = di(a), rb = di(b);
        // Without this check a kind that di does not know would pass, since the loops below would
        // have nothing to compare.
        ASSERT_FALSE(ra.valori.empty());
        for (size_t i = 0; i < ra.valori.size(); i++) {
            regolazione_dy* r = ra.valori[i];
            // Places each value between 25% and 31% of its range, with a different share for
            // neighbours so that swapped fields are noticed. The third gear line, 0.25 to 0.3 in
            // the file, has i = 2 and becomes 0.25 + 0.05 x 0.27 = 0.2635. Where minimum and
            // maximum are equal, as for neutral and reverse, the value stays at that number.
            r->valore = r->minimo + (r->massimo - r->minimo) * (0.25f + 0.01f * static_cast<float>(i % 7));
        }
        // Turns 1 into 0 and anything else into 1, so the integer is sure to differ from the one
        // the file gave.
        for (int32_t* v : ra.interi)
            *v = *v == 1 ? 0 : 1;
        {
            // The inner block ends the writer's life before the next block opens the same path for
            // reading. The path has no extension, so the setup does not overwrite the component's
            // own .dyxm or .quvm file.
            file f(percorso(tipo).c_str(), file_scrittura);
            a->scrivi_setup(f);
        }
        {
            file f(percorso(tipo).c_str(), file_lettura);
            b->leggi_setup(f);
        }
        // This file was written through file rather than scrivi, so the test adds its path to
        // scritti itself.
        scritti.push_back(percorso(tipo));
        // The tolerance has a part for the text and a part for the float. With a scale of 1 and a
        // value of 1200 it is 0.000002 + 0.0012, so the second part decides; for a value of zero
        // only the first is left.
        for (size_t i = 0; i < ra.valori.size(); i++) {
            // Six decimals in file units, then the float precision of the value itself.
            const float v = ra.valori[i]->valore, tolleranza = std::fabs(ra.valori[i]->scala) * 2e-6f + std::fabs(v) * 1e-6f;
            EXPECT_NEAR(rb.valori[i]->valore, v, tolleranza) << ra.valori[i]->etichetta;
        }
        for (size_t i = 0; i < ra.interi.size(); i++)
            EXPECT_EQ(*rb.interi[i], *ra.interi[i]);
    }
}

// The gearbox mode ends its setup; a value no mode has (a hand-edited or hostile file) leaves the mode.
TEST_F(FileTrasmissione, SetupModeOutsideTheModesKeepsTheGearboxMode)
{
    rif<scatola_cambio_dy> a(static_cast<scatola_cambio_dy*>(crea("cambio", "cambio")));
    // The automatic mode must end up as the digit 1 on the last line of the setup, which is
    // checked below before the line is replaced.
    a->imposta_modo(CAMBIO_AUTOMATICO);
    {
        file f(percorso("cambio_setup").c_str(), file_scrittura);
        a->scrivi_setup(f);
    }
    scritti.push_back(percorso("cambio_setup"));
    std::string testo;
    {
        // Binary mode keeps the line ends as they are on disk, which the comparison with "1\n"
        // depends on.
        FILE* f = std::fopen(percorso("cambio_setup").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // c is an int so that EOF stays distinct from every byte value.
        for (int c; (c = std::fgetc(f)) != EOF;)
            testo += static_cast<char>(c);
        std::fclose(f);
    }
    // The search starts one character before the closing newline and so finds the newline that
    // ends the line before the last. fine + 1 is then where the mode's line begins. A setup of a
    // single line gives npos and stops at the next check.
    const size_t fine = testo.rfind('\n', testo.size() - 2);
    ASSERT_NE(fine, std::string::npos);
    EXPECT_EQ(testo.substr(fine + 1), "1\n");
    // The rows show that the file holds the mode less one: -1 loads as 0, 0 as 1 and 2 as 3. The
    // numbers just outside, -2 and 3, must leave the mode alone, and so must the two ends of the
    // 32-bit range, where adding or subtracting one could overflow.
    const struct {
        const char* riga;
        int modo;
    } casi[] = {{"-1", 0}, {"0", 1}, {"2", 3}, {"3", CAMBIO_SENZA_FRIZIONE}, {"-2", CAMBIO_SENZA_FRIZIONE},
                {"2147483647", CAMBIO_SENZA_FRIZIONE}, {"-2147483648", CAMBIO_SENZA_FRIZIONE}};
    for (const auto& k : casi) {
        SCOPED_TRACE(k.riga);
        // Keeps the setup up to the start of its last line and puts the case's number there. The
        // empty extension makes this the same path that the component wrote.
        scrivi("cambio_setup", testo.substr(0, fine + 1) + k.riga + "\n", "");
        // A new gearbox for each case, set to a known mode before it reads, so nothing carries
        // over from the case before.
        rif<scatola_cambio_dy> b(static_cast<scatola_cambio_dy*>(crea("cambio", "cambio")));
        b->imposta_modo(CAMBIO_SENZA_FRIZIONE);
        file f(percorso("cambio_setup").c_str(), file_lettura);
        b->leggi_setup(f);
        EXPECT_EQ(b->modo(), k.modo);
    }
}

// Each row changes one fragment of a valid file and compares the checksum of the altered component
// with that of the original.
TEST_F(FileTrasmissione, ChecksumsChangeWithTheNumbersTheyCover)
{
    struct caso {
        const char* tipo;
        // Points to one of the constants above, which outlive the table.
        const std::string* testo;
        const char* da;
        const char* a;
        // True when the change must alter the checksum. False when it must not, as for
        // MAXCARICTIRO, the tank's DIMENSIONI, the clutch's INERZIA, MAXCOPPIAFF and the map's
        // DEFAULT lines. Bringing one of those into the checksum means changing its row.
        bool coperto;
    } casi[] = {
        {"motore", &MOTORE, "COPPIAMAX(KGM) 20", "COPPIAMAX(KGM) 21", true},
        {"motore", &MOTORE, "GIRI 2000", "GIRI 2100", true},
        {"motore", &MOTORE, "VITAMEDIA(MJ) 100 300", "VITAMEDIA(MJ) 100 400", true},
        {"motore", &MOTORE, "MAXCARICTIRO 20", "MAXCARICTIRO 25", false},
        {"serbatoio", &SERBATOIO, "DIMENSIONI 0 100", "DIMENSIONI 0 90", false},
        {"frizione", &FRIZIONE, "COPPIAMAXTRASF(KGM) 60", "COPPIAMAXTRASF(KGM) 61", true},
        {"frizione", &FRIZIONE, "STACCOFRIZIONE 0.1 0.9", "STACCOFRIZIONE 0.1 0.8", true},
        {"frizione", &FRIZIONE, "INERZIA 0.05", "INERZIA 0.06", false},
        {"cambio", &CAMBIO, "MARCIA 0.6 0.7", "MARCIA 0.6 0.75", true},
        {"cambio", &CAMBIO, "MS_SALITA 80", "MS_SALITA 90", true},
        {"cambio", &CAMBIO, "MOLTSTRAPPO 1", "MOLTSTRAPPO 2", true},
        {"differenziale", &DIFFERENZIALE, "PRECARICA(KGM) 2 10", "PRECARICA(KGM) 2 12", true},
        {"differenziale", &DIFFERENZIALE, "LAGSLITT 50", "LAGSLITT 60", true},
        {"differenziale", &DIFFERENZIALE, "SOGLIA 50 150", "SOGLIA 50 160", true},
        {"freno", &FRENO, "TEMPOTTIMAP1 350 450", "TEMPOTTIMAP1 350 460", true},
        {"freno", &FRENO, "RAPPVENTILVROT 0.2 0.6", "RAPPVENTILVROT 0.2 0.7", true},
        {"pompa", &POMPA, "AREACILINPOS 0.0005", "AREACILINPOS 0.0006", true},
        {"pompa", &POMPA, "NUMRUOTEPOS 2", "NUMRUOTEPOS 3", true},
        {"mano", &MANO, "AREATOTCIL 1", "AREATOTCIL 2", true},
        {"sterzo", &STERZO, "ACKERMAN -0.3", "ACKERMAN -0.4", true},
        {"sterzo", &STERZO, "MAXCOPPIAFF 20", "MAXCOPPIAFF 25", false},
        {"abs", &ABS, "NUMRUOTEPOS 2", "NUMRUOTEPOS 3", true},
        {"abs", &ABS, "SBLOCCOTOTPOS 10 30", "SBLOCCOTOTPOS 10 35", true},
        {"asr", &ASR, "SOGLIA 50 150", "SOGLIA 50 160", true},
        {"mappa", &MAPPA, "MAPPAFRENO 0 100", "MAPPAFRENO 0 90", true},
        {"mappa", &MAPPA, "DEFAULT 100 100\nDEFAULT 100 100\nDEFAULT 100 100",
         "DEFAULT 90 100\nDEFAULT 100 100\nDEFAULT 100 100", false},
        {"kers", &KERS, "LAGPOLARITA 0.95", "LAGPOLARITA 0.9", true},
        {"kers", &KERS, "VITAMEDIA(KWH) 100 200", "VITAMEDIA(KWH) 100 300", true},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + ": " + c.da);
        // strcmp is needed because tipo is a plain character pointer, and == would compare
        // addresses instead of text.
        const std::string estensione = std::strcmp(c.tipo, "kers") == 0 ? ".quvm" : ".dyxm";
        scrivi("variante", sostituisci(*c.testo, c.da, c.a), estensione);
        // The original comes from the file SetUp wrote under the kind's name, the other from
        // "variante", which is written again for each row.
        rif<componente_dy> prima(crea(c.tipo, c.tipo)), dopo(crea(c.tipo, "variante"));
        // Both calls take the same argument, so a difference comes from the components themselves.
        // The two also have different file names, so the false rows prove that the name does not
        // enter the sum.
        EXPECT_EQ(prima->calcola_checksum(7) != dopo->calcola_checksum(7), c.coperto);
    }
}

// Each row breaks one rule of a valid file, and the constructor must throw exactly the given
// message. Counts are tried just past a limit, such as MARCE 0 and 17, and ranges are tried
// reversed, as in NUMRAPPORTI 5 2. An infinite TEMPDIMEZP1 must be refused as well, and version
// 4.10 of the engine file is not accepted in place of 4.2.
TEST_F(FileTrasmissione, MalformedFilesAreClearLoadErrors)
{
    struct caso {
        const char* tipo;
        // Held by value, unlike the pointer in the checksum table, because sostituisci makes a new
        // string for each row.
        std::string testo;
        // Compared as a whole, so rewording a load error in a component means changing its rows
        // here.
        const char* messaggio;
    } casi[] = {
        {"motore", sostituisci(MOTORE, "NUMPUNTICOPPIA 2\nGIRI 2000 6000\nCOPPIA 1 0.8\nFRENO -0.5 -1\nTURBO 0 0",
                               "NUMPUNTICOPPIA 0\nGIRI\nCOPPIA\nFRENO\nTURBO"),
         "NUMPUNTICOPPIA non valido"},
        {"motore", sostituisci(MOTORE, "NUMPUNTICOPPIA 2", "NUMPUNTICOPPIA -3"), "NUMPUNTICOPPIA non valido"},
        {"motore", sostituisci(MOTORE, "VERSIONE: 4.2", "VERSIONE: 4.10"), "File motore non compatibile DYXM"},
        {"motore", sostituisci(MOTORE, "MOTORE VERSIONE", "MOTORI VERSIONE"), "File motore non compatibile DYXM"},
        {"motore", sostituisci(MOTORE, "COPPIAMAX(KGM) 20", "COPPIAMAX(KGM) 0"), "LIMITATORE o COPPIAMAX(KGM) non validi"},
        {"serbatoio", sostituisci(SERBATOIO, "DIMENSIONI 0 100", "DIMENSIONI 0 0"), "DIMENSIONI del serbatoio non valide"},
        {"serbatoio", sostituisci(SERBATOIO, "DYXM", "DYX"), "File serbatoio non compatibile DYXM"},
        {"frizione", sostituisci(FRIZIONE, "ACCOPPIAMENTO", "FRIZIONE"), "File accoppiamento non compatibile DYXM"},
        {"cambio", sostituisci(CAMBIO, "MARCE 5", "MARCE 17"), "MARCE fuori range"},
        {"cambio", sostituisci(CAMBIO, "MARCE 5", "MARCE 0"), "MARCE fuori range"},
        {"cambio", sostituisci(CAMBIO, "FOLLE 1", "FOLLE 9"), "FOLLE fuori range"},
        {"cambio", sostituisci(CAMBIO, "FOLLE 1", "FOLLE -1"), "FOLLE fuori range"},
        {"cambio", sostituisci(CAMBIO, "MARCIA 0.4 0.5", "MARCIA 0 0.5"), "Rapporto marcia nullo"},
        {"cambio", sostituisci(CAMBIO, "VERSIONE: 2.0", "VERSIONE: 1.9"), "File scatola cambio non compatibile DYXM"},
        {"cambio", sostituisci(CAMBIO, "INERZIA 0.02", "INERZIA 0"), "INERZIA del cambio non valida"},
        {"differenziale", sostituisci(DIFFERENZIALE, "RIPARTIZIONE 0.4 0.6", "RIPARTIZIONE 0 1"), "RIPARTIZIONE non valida"},
        {"differenziale", sostituisci(DIFFERENZIALE, "RAPPORTOPONTE 0.22", "RAPPORTOPONTE 0"), "RAPPORTOPONTE non valido"},
        {"differenziale", sostituisci(DIFFERENZIALE, "VERSIONE: 4.0", "VERSIONE: 3.9"), "File differenziale non compatibile DYXM"},
        {"freno", sostituisci(FRENO, "CAPACTERMICAD1 1500", "CAPACTERMICAD1 0"), "CAPACTERMICAD1 non valida"},
        {"freno", sostituisci(FRENO, "TEMPDIMEZP1 300 350", "TEMPDIMEZP1 0 0"), "TEMPDIMEZP1 non valida"},
        {"freno", sostituisci(FRENO, "TEMPDIMEZP1 300 350", "TEMPDIMEZP1 -300 350"), "TEMPDIMEZP1 non valida"},
        {"freno", sostituisci(FRENO, "TEMPDIMEZP1 300 350", "TEMPDIMEZP1 300 inf"), "TEMPDIMEZP1 non valida"},
        {"freno", sostituisci(FRENO, "FRENORUOTA", "FRENO"), "File freno ruota non compatibile DYXM"},
        {"pompa", sostituisci(POMPA, "VERSIONE: 2.0", "VERSIONE: 1.0"), "File pompa freni non compatibile DYXM"},
        {"pompa", sostituisci(POMPA, "AREACILINANT 0.0005", "AREACILINANT 0"), "AREACILIN non valida"},
        {"mano", sostituisci(MANO, "FRENOSTAZIONAMENTO", "FRENOMANO"), "File freno stazionamento non compatibile DYXM"},
        {"sterzo", sostituisci(STERZO, "NUMRUOTE 2", "NUMRUOTE 17"), "NUMRUOTE dello sterzo fuori range"},
        {"sterzo", sostituisci(STERZO, "MAXANGOLOBASE 25", "MAXANGOLOBASE 0"), "MAXANGOLOBASE non valido"},
        {"sterzo", sostituisci(STERZO, "SCATOLASTERZO", "STERZO"), "File scatola sterzo non compatibile DYXM"},
        {"abs", sostituisci(ABS, "TIPO: ABS", "TIPO: ASR"), "File abs non compatibile DYXM"},
        {"asr", sostituisci(ASR, "TIPO: ASR", "TIPO: ABS"), "File asr non compatibile DYXM"},
        {"mappa", sostituisci(MAPPA, "NUMPROGRAMMI 2", "NUMPROGRAMMI 17"), "NUMPROGRAMMI fuori range"},
        {"mappa", sostituisci(MAPPA, "NUMRAPPORTI 2 5", "NUMRAPPORTI 2 17"), "NUMRAPPORTI fuori range"},
        {"mappa", sostituisci(MAPPA, "NUMRAPPORTI 2 5", "NUMRAPPORTI 5 2"), "NUMRAPPORTI fuori range"},
        {"mappa", sostituisci(MAPPA, "MAPPAMOTORE", "MAPPA"), "File mappa motore non compatibile DYXM"},
        {"kers", sostituisci(KERS, "QUVM", "QUVX"), "File non QUVM"},
        {"kers", sostituisci(KERS, "KERS", "ERS"), "file di tipo errato!"},
        {"kers", sostituisci(KERS, "MAXACCUMULO 400000", "MAXACCUMULO 0"), "Parametri KERS non validi"},
        {"kers", sostituisci(KERS, "MAXPOTENZA 60000", "MAXPOTENZA 0"), "Parametri KERS non validi"},
    };
    for (const caso& c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " -> " + c.messaggio);
        scrivi("rotto", c.testo, std::strcmp(c.tipo, "kers") == 0 ? ".quvm" : ".dyxm");
        // The constructor is expected to throw before rilascia receives anything. Should a broken
        // file load after all, rilascia frees the component and the comparison then reports the
        // row.
        EXPECT_EQ(testo_lanciato([&] { rilascia(crea(c.tipo, "rotto")); }), c.messaggio);
    }
    // A missing file throws its path.
    EXPECT_EQ(testo_lanciato([&] { rilascia(crea("cambio", "assente")); }), percorso("assente.dyxm"));
}

// C++ does not run the destructor of an object whose constructor throws, so references taken
// before the error have to be given back on the way out. The reference counts of the shared
// partners show whether that happened.
TEST_F(FileTrasmissione, AFailedConstructorReleasesWhatItRetained)
{
    scrivi("rotto", sostituisci(MOTORE, "NUMPUNTICOPPIA 2", "NUMPUNTICOPPIA 0"));
    scrivi("rotto_diff", sostituisci(DIFFERENZIALE, "RIPARTIZIONE 0.4 0.6", "RIPARTIZIONE 0 1"));
    // The counts are taken after SetUp, whose own engine is already linked to the wheel and tank,
    // so the test compares before with after and assumes no fixed number.
    const int32_t ruota_prima = ruota->riferimenti, serbatoio_prima = serbatoio->riferimenti;
    // Checking the message as well makes sure that the constructor failed at the intended line and
    // not earlier, for example on a missing file.
    EXPECT_EQ(testo_lanciato([&] { rilascia(crea("motore", "rotto")); }), "NUMPUNTICOPPIA non valido");
    EXPECT_EQ(testo_lanciato([&] { rilascia(crea("differenziale", "rotto_diff")); }), "RIPARTIZIONE non valida");
    // Covers both failures, since the engine and the differential are each given this wheel. The
    // tank is given to the engine alone.
    EXPECT_EQ(ruota->riferimenti, ruota_prima);
    EXPECT_EQ(serbatoio->riferimenti, serbatoio_prima);
}

}  // namespace
