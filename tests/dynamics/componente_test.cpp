/*
 * Checks the base component class, its playback states and shared ownership, the packing of bit
 * fields, and the command and AI driving blocks. Bare components show what the default methods do,
 * while a small subclass overrides the two state methods to push chosen widths through the test
 * recorder. Writer and reader both carry a current word and a bit position by reference from call
 * to call, so consecutive fields and whole components share words. The caller has to write the
 * last word itself and load the first one before reading.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ComponenteDYX.h"
#include "SagomaDYX.h"
#include "dynamics/supporto_dy.h"
#include "foundation/cartella_temporanea.h"

namespace {

// Writes and reads back a fixed list of bit fields.
class componente_campi : public componente_dy {
public:
    componente_campi(std::vector<int> larghezze, std::vector<uint32_t> valori)
        : componente_dy("CAMP"), larghezze_(std::move(larghezze)), valori_(std::move(valori))
    {
    }
    void registra_stato(registratore& r, uint32_t& parola, int32_t& bit) override
    {
        for (size_t i = 0; i < larghezze_.size(); i++)
            r.scrivi_bit(parola, bit, valori_[i], larghezze_[i]);
    }
    // Starts from an empty list, so a second read replaces the first result and can be compared
    // with the full set of values again.
    void leggi_stato_registrato(registratore& r, uint32_t& parola, int32_t& bit, int, int) override
    {
        letti.clear();
        for (int n : larghezze_)
            letti.push_back(r.leggi_bit(parola, bit, n));
    }
    std::vector<uint32_t> letti;

private:
    std::vector<int> larghezze_;
    std::vector<uint32_t> valori_;
};

}  // namespace

TEST(Componente, SenzaOverrideRestituisceIlSemeENonScriveNulla)
{
    cartella_temporanea c;
    componente_dy* k = new componente_dy("FRENO ANTERIORE");
    EXPECT_EQ(k->etichetta, crea_etichetta("FREN"));
    // The default checksum hands its seed back, so a component without an override leaves a
    // chained checksum as it was.
    EXPECT_EQ(k->calcola_checksum(0x1234u), 0x1234u);
    {
        // The inner block closes the file before its content is read back.
        file f("setup.txt", file_scrittura);
        k->scrivi_setup(f);
    }
    EXPECT_EQ(cartella_temporanea::leggi("setup.txt"), "");
    contatto_dy ct = {};
    // A nonzero load makes the default visible: after the two contact calls it must be 0, so a
    // plain component carries nothing.
    ct.carico = 5;
    float F[3] = {}, T[3] = {};
    k->fornisci_parametri_contatto(ct);
    k->calcola_contatto(ct, F, T);
    EXPECT_EQ(ct.carico, 0.0f);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(k->forza[i] + k->coppia[i] + F[i] + T[i], 0.0f);
    rilascia(k);
}

TEST(Componente, TransizioniDelloStato)
{
    struct caso {
        uint32_t iniziale;
        int32_t tipo;
        uint32_t in_riproduzione;
    };
    // In these cases recorder type 2 adds 0x200 and types 0 and 7 add 0x100: 0x10001 becomes
    // 0x10201 with type 2, and 0x2 becomes 0x102 with type 7.
    const caso casi[] = {{0x10001, 2, 0x10201}, {0x10001, 0, 0x10101}, {0x2, 7, 0x102}};
    for (const caso& k : casi) {
        componente_dy* c = new componente_dy("COMP");
        c->flag = k.iniziale;
        registratore_prova r(8, k.tipo);
        c->inizia_riproduzione(r);
        EXPECT_EQ(c->flag, k.in_riproduzione);
        EXPECT_EQ(c->flag_salvati, k.iniziale);
        // Dirties the low flag bits and a force during playback; ending it must bring back the
        // saved flags and clear the force.
        c->flag |= 0x3;
        c->forza[0] = 1;
        c->termina_riproduzione();
        EXPECT_EQ(c->flag, k.iniziale) << "the low half comes back";
        EXPECT_EQ(c->forza[0], 0.0f);
        rilascia(c);
    }
    componente_dy* c = new componente_dy("COMP");
    // Reset drops the low 16 bits and keeps the high ones: 0x10302 becomes 0x10000.
    c->flag = 0x10302;
    c->coppia[2] = 3;
    c->azzera();
    EXPECT_EQ(c->flag, 0x10000u);
    EXPECT_EQ(c->coppia[2], 0.0f);
    rilascia(c);
}

TEST(Componente, CinematicaESagomeSonoTrattenuteERilasciate)
{
    cartella_temporanea cartella;
    componente_dy* c = new componente_dy("COMP");
    cinematica_dy* k = new cinematica_dy();
    c->imposta_cinematica(k);
    EXPECT_EQ(k->riferimenti, 2);
    sagoma_dy* s = crea_sagoma(SAGOMA_SFERA, 0, 0, 0.5f);
    c->aggiungi_sagoma(s);
    EXPECT_EQ(s->riferimenti, 2);
    EXPECT_FATALE(c->aggiungi_sagoma(nullptr), "Tentativo di trattenere puntatore nullo!");
    // The extra reference means the first release below leaves the component alive; the second
    // destroys it, and only then do the frame and the shape fall back from 2 references to 1.
    oggetto::trattieni(c);
    rilascia(c);
    rilascia(c);
    EXPECT_EQ(k->riferimenti, 1);
    EXPECT_EQ(s->riferimenti, 1);
    rilascia(k);
    rilascia(s);
}

TEST(Componente, CampiDiBitAttraversanoLeParole)
{
    // The widths add up to 140 bits. The 22-bit field starts at bit 26 and so straddles the first
    // word boundary, and the last 32-bit field runs from bit 108 to 139.
    const std::vector<int> larghezze = {1, 2, 7, 16, 22, 25, 32, 3, 32};
    const std::vector<uint32_t> valori = {1, 2, 100, 0xBEEF, 0x2ABCDE, 0x1234567, 0xDEADBEEF, 5, 0x80000001};
    componente_campi* a = new componente_campi(larghezze, valori);
    componente_campi* b = new componente_campi(larghezze, std::vector<uint32_t>(valori.size(), 0));
    registratore_prova r;
    uint32_t parola = 0;
    int32_t bit = 0;
    a->registra_stato(r, parola, bit);
    // The second pass starts at bit 140 - 128 = 12 of its word, so the same fields are tested at
    // other alignments.
    a->registra_stato(r, parola, bit);
    r.scrivi(parola);
    const int scritte = r.numero;
    // 280 bits fill 8 words and leave 24 bits in a ninth, which the explicit write above emits.
    EXPECT_EQ(scritte, (2 * 140) / 32 + 1);
    r.riavvolgi();
    parola = r.leggi_u();
    bit = 0;
    b->leggi_stato_registrato(r, parola, bit, 0, 0);
    EXPECT_EQ(b->letti, valori);
    b->leggi_stato_registrato(r, parola, bit, 0, 0);
    EXPECT_EQ(b->letti, valori);
    EXPECT_EQ(r.posizione, scritte) << "the reader consumes exactly the words written";
    rilascia(a);
    rilascia(b);
}

// Word 0 is emitted as soon as its 32nd bit is filled, with the first field in the low half. The
// closing write then adds an empty word, so the count stays bits / 32 + 1 = 2.
TEST(Componente, TrentaDueBitEsattiFinisconoConUnaParolaVuota)
{
    registratore_prova r;
    uint32_t parola = 0;
    int32_t bit = 0;
    r.scrivi_bit(parola, bit, 0xFFFF, 16);
    r.scrivi_bit(parola, bit, 0x1234, 16);
    r.scrivi(parola);
    ASSERT_EQ(r.numero, 2);
    EXPECT_EQ(r.parola(0), 0x1234FFFFu);
    EXPECT_EQ(r.parola(1), 0u);
}

TEST(Comandi, ComponenteFuoriDaUnVeicoloLeggeZeroEAzzeraPulisceTutto)
{
    componente_dinamico_dy* c = new componente_dinamico_dy("MOTO");
    for (int i = 0; i < NUM_CANALI_DY; i++) {
        EXPECT_EQ(c->comandi->canale[i].valore, 0.0f);
        EXPECT_EQ(c->comandi->canale[i].flag, 0u);
    }
    comandi_veicolo_dy comandi;
    for (int i = 0; i < NUM_CANALI_DY; i++) {
        comandi.canale[i].valore = 0.5f;
        comandi.canale[i].flag = FLAG_COMANDO_SCRITTO | FLAG_COMANDO_RELATIVO;
    }
    comandi.azzera();
    for (int i = 0; i < NUM_CANALI_DY; i++) {
        EXPECT_EQ(comandi.canale[i].intero, 0);
        EXPECT_EQ(comandi.canale[i].flag, 0u);
    }
    dati_guida_ia_dy ia;
    EXPECT_EQ(ia.parola[IA_RISULTATO_ECCESSO], 3.92e-5f);
    c->imposta_dati_guida_ia(&ia);
    EXPECT_EQ(c->flag, COMPONENTE_GUIDA_IA);
    c->azzera();
    EXPECT_EQ(c->flag, COMPONENTE_GUIDA_IA) << "configuration bits survive reset";
    // A null pointer detaches the AI data and clears the flag that attaching it had set.
    c->imposta_dati_guida_ia(nullptr);
    EXPECT_EQ(c->flag, 0u);
    rilascia(c);
}

// Filling the block with 42, which is none of the initial values, shows which words a reset
// touches: 0 and 1 keep 42, and 2 to 13 return to their initial values.
TEST(Comandi, AzzeraLaGuidaIaTieneLePosizioniDegliAssi)
{
    dati_guida_ia_dy ia;
    const float iniziali[14] = {-0.1f, 0.1f, 0, 0, 1, 0, 0, 0, 0, 100, 3.92e-5f, 100, 1, 1};
    for (int i = 0; i < 14; i++) {
        EXPECT_EQ(ia.parola[i], iniziali[i]) << i;
        ia.parola[i] = 42;
    }
    ia.azzera();
    EXPECT_EQ(ia.parola[0], 42.0f);
    EXPECT_EQ(ia.parola[1], 42.0f);
    for (int i = 2; i < 14; i++)
        EXPECT_EQ(ia.parola[i], iniziali[i]) << i;
}
