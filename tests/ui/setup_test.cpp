// The setup screens on the real program, from the in-race menu of a local race: every slider that the demo
// car's page layouts bind moves its parameter one step with its plus and minus buttons, the pages' buttons
// act and show their state, the save/load page writes and reads its slots and choices and reports what
// fails; the in-car page's fuel slider and new tyres; and the slider binding's edge cases on the panel.
#include "ui/banco_ui.h"
#include "ui/sequenza.h"
#include "ui/stati.h"

#include "Evento.h"
#include "GUI.h"
#include "KQ_File.h"
#include "MondoQUVmodello.h"
#include "PartitaGUI.h"
#include "Pilota.h"
#include "QUV3GUI.h"
#include "QUV3base.h"
#include "SchermiReali.h"
#include "ToolboxGUI.h"
#include "VeicoloModello.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace banco_ui;
namespace fs = std::filesystem;

namespace {

// A practice, then the shortest race, on the demo circuit with the player and one computer driver.
const char* const evento_prova =
    "CNFG\n\nCONFIG: EVENTO\nVERSIONE: 1.0\n\nNUMSESSIONI: 2\n\n"
    "TIPO: 30000\nGIORNO: 172\nORA: 12\nGIRI: 2\nDURATA: 600\nLIMITEVELOCITA: 60\nREGOLE: 6\n0 0 1 0 0 2\n\n"
    "TIPO: 3030002\nGIORNO: 172\nORA: 15\nGIRI: 2\nDURATA: 600\nLIMITEVELOCITA: 60\nREGOLE: 6\n0 0 1 0 0 2\n";

std::string roster(const char* veicolo_pilota)
{
    return std::string("CNFG\n\nCONFIG: ROSTER\nVERSIONE: 1.0\n\nNUMPILOTI: 2\n\n") + veicolo_pilota +
           " 0 pilota_base Bellandi base Scuderia_Adriatica 1.0 1.0 0 0 1.0 0\n"
           "gt86 0 pilota_base Ferraris base Corse_Monviso 0.993 0.993 0 0 1.0 0\n";
}

std::string leggi_file(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The demo car's driver parameters with one search step per driver step: no race here needs the line.
std::string ia_breve()
{
    const char* run = std::getenv("QUV_RUN_DIR");
    std::string t = leggi_file(std::string(run ? run : ".") + "/veicoli/gt86/config/ia.config");
    const size_t p = t.find("FORZARICERCA: ");
    if (p != std::string::npos)
        t.replace(p, t.find('\n', p) - p, "FORZARICERCA: 1");
    return t;
}

impostazioni per_gara(const char* veicolo_pilota = "gt86", int larghezza = 400, int altezza = 300)
{
    impostazioni i;
    i.interfaccia = true;
    i.larghezza = larghezza;
    i.altezza = altezza;
    i.file["circuiti/demo/config/evento_86_tribute.config"] = evento_prova;
    i.file["veicoli/gt86/config/roster_86_tribute.config"] = roster(veicolo_pilota);
    i.file["veicoli/gt86/config/ia.config"] = ia_breve();
    return i;
}

struct gara {
    banco& b;
    quv3_gui& q;
    gui& g;
    partita_gui* p;
    veicolo_modello* v() const { return p->veicolo_locale(); }
    toolbox_gui* t() const { return p->setup; }
};

struct passo_gara {
    int attesa;
    std::function<void(gara&)> fai;
};

// Four clicks to the race (intro, RACE, SELECT, SELECT), then the steps, each in the frame its wait brings
// it to (a click's release acts 2 frames later).
copione alla_gara(std::shared_ptr<std::vector<passo_gara>> passi)
{
    auto fase = std::make_shared<int>(0);
    auto fermo = std::make_shared<int>(0);
    auto prossimo = std::make_shared<size_t>(0);
    auto quando = std::make_shared<int>(0);
    return [=](banco& b) {
        quv3_gui* q = interfaccia(b);
        if (q == nullptr)
            return b.frame() < 10;
        if (b.frame() > 3900) {
            ADD_FAILURE() << "the script did not end, phase " << *fase << " step " << *prossimo;
            return false;
        }
        if (cammina_verso_gara(b, *q, *fase, *fermo, false))
            return true;
        if (q->stato != stato_quv3_gara || q->partita == nullptr) {
            if (*prossimo == 0)
                return true;
            ADD_FAILURE() << "step " << *prossimo << " outside the race, state " << q->stato;
            return false;
        }
        if (*prossimo == 0 && *quando == 0)
            *quando = b.frame() + (*passi)[0].attesa;
        while (*prossimo < passi->size() && b.frame() >= *quando) {
            gara g{b, *q, *q->pannello, q->partita};
            (*passi)[*prossimo].fai(g);
            ++*prossimo;
            if (*prossimo < passi->size())
                *quando = b.frame() + (*passi)[*prossimo].attesa;
            if (::testing::Test::HasFatalFailure())
                return false;
        }
        return *prossimo < passi->size();
    };
}

// One line of a page layout's binding block: slider, unit kind, unit index, parameter, gear or entry.
struct legame {
    int widget;
    std::string tipo;
    int unita;
    std::string parametro;
    int indice;
};

std::vector<legame> legami(const fs::path& layout)
{
    std::istringstream in(leggi_file(layout));
    std::string riga;
    bool dentro = false;
    std::vector<legame> out;
    while (std::getline(in, riga)) {
        if (riga == "LEGATURE") {
            dentro = true;
            continue;
        }
        if (!dentro)
            continue;
        if (riga == "FINE")
            break;
        std::istringstream r(riga);
        legame l{-1, "", 0, "", 0};
        r >> l.widget >> l.tipo >> l.unita >> l.parametro >> l.indice;
        out.push_back(l);
    }
    return out;
}

// The parameter a binding names, found by the test's own map from the component files' names.
regolazione_dy* parametro(veicolo_modello* v, const legame& l)
{
    const std::string& n = l.parametro;
    const int u = l.unita;
    auto molla = [&](gruppo_molla_ammortizzatore_dy& m) -> regolazione_dy* {
        if (n == "KLINEARE") return &m.k_lineare;
        if (n == "CORSA") return &m.corsa;
        if (n == "PRECARICA") return &m.precarica;
        if (n == "TAMPONE") return &m.tampone;
        if (n == "KAUSILIARIA") return &m.k_ausiliaria;
        if (n == "CORSAAUSILIARIA") return &m.corsa_ausiliaria;
        if (n == "AMMOLO") return &m.ammo_lo;
        if (n == "RIMBLO") return &m.rimb_lo;
        if (n == "AMMOHI") return &m.ammo_hi;
        if (n == "RIMBHI") return &m.rimb_hi;
        if (n == "SOGLIA") return &m.soglia;
        if (n == "SOGLIARIMBALZO") return &m.soglia_rimbalzo;
        return nullptr;
    };
    if (l.tipo == "RUOTA" && n == "PRESSIONE") return &v->ruota(u)->pressione_setup;
    if (l.tipo == "SOSPENSIONE") {
        sospensione_dy* s = v->sospensione(u);
        if (n == "CAMPANATURA") return &s->campanatura;
        if (n == "CONVERGENZA") return &s->convergenza;
        if (n == "INCIDENZA") return &s->incidenza;
        return molla(s->unita);
    }
    if (l.tipo == "STERZO" && n == "RAPPBASE") return &v->sterzo(u)->rapporto_base;
    if (l.tipo == "BARRA" && n == "DUREZZA") return &v->barre_rollio.elemento(u)->durezza;
    if (l.tipo == "ABS") {
        controllo_abs_dy* a = v->abs(u);
        if (n == "SBLOCCOINITANT") return &a->sblocco_inizio_ant;
        if (n == "SBLOCCOTOTANT") return &a->sblocco_totale_ant;
        if (n == "SBLOCCOINITPOS") return &a->sblocco_inizio_post;
        if (n == "SBLOCCOTOTPOS") return &a->sblocco_totale_post;
    }
    if (l.tipo == "ASR") {
        controllo_asr_dy* a = v->asr(u);
        if (n == "STARTLO") return &a->inizio_lo;
        if (n == "CUTOFFLO") return &a->taglio_lo;
        if (n == "STARTHI") return &a->inizio_hi;
        if (n == "CUTOFFHI") return &a->taglio_hi;
        if (n == "SOGLIA") return &a->soglia;
    }
    if (l.tipo == "MAPPA") {
        controllo_mappatura_dy* m = v->mappatura(u);
        if (n == "MAPPAGAS") return &m->mappa_gas[m->programma][l.indice];
        if (n == "MAPPAFRENO") return &m->mappa_freno[m->programma][l.indice];
    }
    if (l.tipo == "DIFFERENZIALE") {
        differenziale_dy* d = v->differenziale(u);
        if (n == "TIROLO") return &d->tiro_lo;
        if (n == "TIROHI") return &d->tiro_hi;
        if (n == "RILASCIOLO") return &d->rilascio_lo;
        if (n == "RILASCIOHI") return &d->rilascio_hi;
        if (n == "SOGLIA") return &d->soglia;
        if (n == "RIPARTIZIONE") return &d->ripartizione;
        if (n == "PRECARICA(KGM)") return &d->precarica;
        if (n == "RAPPORTOPONTE") return &d->rapporto_ponte;
    }
    if (l.tipo == "CAMBIO" && n == "MARCIA") return &v->cambio(u)->marce[l.indice];
    if (l.tipo == "SERBATOIO" && n == "DIMENSIONI") return &v->serbatoio(u)->dimensioni;
    if (l.tipo == "POMPA") {
        pompa_freno_dy* p = v->pompe_freno.elemento(u);
        if (n == "RIPARTIZIONE") return &p->ripartizione;
        if (n == "FRENATAMAX") return &p->frenata_max;
    }
    if ((l.tipo == "ALETTONE" || l.tipo == "CARENATURA") && n == "REGOLAZIONE") {
        elemento_aerodinamico_dy* e = l.tipo == "ALETTONE" ? static_cast<elemento_aerodinamico_dy*>(v->alettone(u))
                                                           : static_cast<elemento_aerodinamico_dy*>(v->carenatura(u));
        return &e->regolazioni[l.indice];
    }
    return nullptr;
}

// The value at step k of a parameter's range.
float al_passo(const regolazione_dy& p, int k)
{
    return p.minimo + (p.massimo - p.minimo) * (static_cast<float>(k) / static_cast<float>(p.passi));
}

int passo_di(const regolazione_dy& p)
{
    return static_cast<int>(std::lround((p.valore - p.minimo) / (p.massimo - p.minimo) * static_cast<float>(p.passi)));
}

// A derived value that the vehicle's setup refreshes from the parameter, where the component has one the
// test can read: the tyre's working pressure and the gearbox's inverse ratio.
void controlla_derivato(veicolo_modello* v, const legame& l, const regolazione_dy& p)
{
    if (l.tipo == "RUOTA") {
        EXPECT_FLOAT_EQ(v->ruota(l.unita)->pressione(), p.valore) << l.widget;
    }
    if (l.tipo == "CAMBIO") {
        EXPECT_FLOAT_EQ(v->cambio(l.unita)->rapporto_inverso[l.indice], 1.0f / p.valore) << l.widget;
    }
}

const char* const pagine[6] = {"ruote", "sospensioni", "ammo", "elettronica", "trasmissione", "bilanciamento"};

// The steps that open the setup screens from the in-race menu.
void apri_setup(std::vector<passo_gara>& s)
{
    s.push_back({3, [](gara& g) {
                     ASSERT_EQ(g.p->stato, partita_gui::stato_menu);
                     EXPECT_TRUE(g.g.widget(partita_gui::widget_setup).abilitato);
                     g.b.clicca_widget(partita_gui::widget_setup);
                 }});
    s.push_back({3, [](gara& g) {
                     ASSERT_EQ(g.p->stato, partita_gui::stato_setup);
                     ASSERT_NE(g.t(), nullptr);
                 }});
}

// A copy of the vehicle's whole setup as its setup file would hold it.
std::string testo_setup(veicolo_modello* v, const fs::path& cartella)
{
    const fs::path p = cartella / "log/setup_confronto.txt";
    {
        file f(p.c_str(), file_scrittura);
        v->scrivi_setup(f);
    }
    return leggi_file(p);
}

}  // namespace

TEST(Setup, EveryBoundSliderMovesItsParameterOneStepAndThePagesButtonsAct)
{
    banco b(per_gara());
    const fs::path gui_veicolo = b.cartella() / "veicoli/gt86/gui";
    auto s = std::make_shared<std::vector<passo_gara>>();
    apri_setup(*s);
    s->push_back({30, [](gara& g) {
                      EXPECT_EQ(g.t()->stato, toolbox_gui::stato_menu);
                      EXPECT_TRUE(g.g.widget(toolbox_gui::widget_salvacarica).abilitato);
                      for (int w = 10; w <= 15; ++w)
                          EXPECT_TRUE(g.g.widget(w).abilitato) << w;
                      g.b.salva_schermata("menu");
                  }});
    int legati = 0;
    for (int k = 0; k < 6; ++k) {
        const std::vector<legame> tabella = legami(gui_veicolo / ("setup_" + std::string(pagine[k]) + ".gui"));
        ASSERT_FALSE(tabella.empty()) << pagine[k];
        legati += static_cast<int>(tabella.size());
        s->push_back({1, [k](gara& g) { g.b.clicca_widget(toolbox_gui::widget_prima_pagina + k); }});
        s->push_back({4, [k](gara& g) { ASSERT_EQ(g.t()->stato, 1 << k); }});
        auto atteso = std::make_shared<float>(0.0f);
        for (const legame& l : tabella) {
            // Plus, then minus: one step up, one step down, each in the frame of its click.
            s->push_back({3, [l, atteso](gara& g) {
                              regolazione_dy* p = parametro(g.v(), l);
                              ASSERT_NE(p, nullptr) << l.tipo << " " << l.parametro;
                              EXPECT_STREQ(p->etichetta, l.parametro.c_str());
                              ASSERT_GT(p->passi, 0) << l.widget;
                              ASSERT_NE(p->massimo, p->minimo) << l.widget;
                              EXPECT_EQ(g.g.widget(l.widget).tipo, widget_cursore) << l.widget;
                              EXPECT_EQ(g.g.widget(l.widget).passi, p->passi) << l.widget;
                              const int passo = passo_di(*p);
                              EXPECT_NEAR(p->valore, al_passo(*p, passo), 1e-5f * std::fabs(p->massimo - p->minimo));
                              *atteso = al_passo(*p, passo < p->passi ? passo + 1 : passo);
                              g.b.clicca_widget(l.widget + 2);
                          }});
            s->push_back({2, [l, atteso](gara& g) {
                              regolazione_dy* p = parametro(g.v(), l);
                              EXPECT_NEAR(p->valore, *atteso, 1e-5f * std::fabs(p->massimo - p->minimo))
                                  << "plus of " << l.widget;
                              controlla_derivato(g.v(), l, *p);
                              *atteso = al_passo(*p, passo_di(*p) - 1);
                              g.b.clicca_widget(l.widget + 1);
                          }});
            s->push_back({2, [l, atteso](gara& g) {
                              regolazione_dy* p = parametro(g.v(), l);
                              EXPECT_NEAR(p->valore, *atteso, 1e-5f * std::fabs(p->massimo - p->minimo))
                                  << "minus of " << l.widget;
                              controlla_derivato(g.v(), l, *p);
                          }});
        }
        // The pages' buttons.
        if (k == 0) {
            s->push_back({1, [](gara& g) {
                              for (int i = 0; i < g.v()->ruote.numero; ++i)
                                  EXPECT_EQ(g.v()->ruota(i)->mescola.valore, 0);
                              EXPECT_TRUE(g.g.widget(100).selezionato);
                              EXPECT_FALSE(g.g.widget(101).selezionato);
                              g.b.clicca_widget(101);
                          }});
            s->push_back({3, [](gara& g) {
                              for (int i = 0; i < g.v()->ruote.numero; ++i)
                                  EXPECT_EQ(g.v()->ruota(i)->mescola.valore, 1) << i;
                              EXPECT_FALSE(g.g.widget(100).selezionato);
                              EXPECT_TRUE(g.g.widget(101).selezionato);
                              g.b.clicca_widget(100);
                          }});
            s->push_back({3, [](gara& g) { EXPECT_EQ(g.v()->ruota(3)->mescola.valore, 0); }});
        }
        if (k == 3) {
            struct bottone {
                int w;
                std::function<bool(veicolo_modello*)> stato;
                int acceso, spento;   // the widgets selected while the state holds and while it does not
            };
            const std::vector<bottone> bottoni = {
                {31, [](veicolo_modello* v) { return !v->abs(0)->attivo(); }, 31, 30},
                {30, [](veicolo_modello* v) { return v->abs(0)->attivo(); }, 30, 31},
                {61, [](veicolo_modello* v) { return !v->asr(0)->attivo(); }, 61, 60},
                {60, [](veicolo_modello* v) { return v->asr(0)->attivo(); }, 60, 61},
                {71, [](veicolo_modello* v) { return v->mappatura(0)->programma == 1; }, 71, 70},
                {70, [](veicolo_modello* v) { return v->mappatura(0)->programma == 0; }, 70, 71},
            };
            for (const bottone& x : bottoni) {
                s->push_back({1, [x](gara& g) {
                                  EXPECT_FALSE(x.stato(g.v())) << x.w;
                                  g.b.clicca_widget(x.w);
                              }});
                s->push_back({3, [x](gara& g) {
                                  EXPECT_TRUE(x.stato(g.v())) << x.w;
                                  EXPECT_TRUE(g.g.widget(x.acceso).selezionato) << x.w;
                                  EXPECT_FALSE(g.g.widget(x.spento).selezionato) << x.w;
                              }});
            }
        }
        if (k == 4) {
            // Mode buttons: automatic (2), without clutch (1), manual (0), each set in the frame of its click; a
            // player without a clutch pedal (the keyboard here) gets bit 0 back from the driver at the next step,
            // and the buttons show the mode as it then is.
            const int modi[3][2] = {{65, 2}, {64, 1}, {66, 0}};
            for (const auto& m : modi) {
                const int w = m[0], modo = m[1];
                s->push_back({1, [w](gara& g) { g.b.clicca_widget(w); }});
                s->push_back({2, [w, modo](gara& g) { EXPECT_EQ(g.v()->cambio(0)->modo(), modo) << w; }});
                s->push_back({2, [w](gara& g) {
                                  const int modo = g.v()->cambio(0)->modo();
                                  EXPECT_EQ(g.g.widget(64).selezionato, (modo & 3) == 1) << w;
                                  EXPECT_EQ(g.g.widget(65).selezionato, (modo & 2) != 0) << w;
                                  EXPECT_EQ(g.g.widget(66).selezionato, (modo & 3) == 0) << w;
                              }});
            }
        }
        s->push_back({1, [k](gara& g) {
                          g.b.salva_schermata(pagine[k]);
                          g.b.clicca_widget(0);
                      }});
        // Back to the setup menu, loaded again in the frame after.
        s->push_back({2, [](gara& g) { EXPECT_EQ(g.t()->stato, toolbox_gui::stato_entrata); }});
        s->push_back({1, [](gara& g) {
                          EXPECT_EQ(g.t()->stato, toolbox_gui::stato_menu);
                          EXPECT_EQ(g.g.widget(toolbox_gui::widget_prima_pagina).tipo, widget_bottone);
                      }});
    }
    s->push_back({1, [](gara& g) { g.b.clicca_widget(toolbox_gui::widget_indietro); }});
    s->push_back({3, [](gara& g) {
                      EXPECT_EQ(g.p->setup, nullptr);
                      EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                  }});
    const int esito = b.esegui(alla_gara(s));
    EXPECT_EQ(esito, 0);
    EXPECT_GE(legati, 60);
    const std::string l = b.log();
    EXPECT_EQ(l.find("attenzione: problema con menu toolbox"), std::string::npos) << l;
    EXPECT_EQ(l.find("ERRORE!"), std::string::npos) << l;
}

TEST(Setup, SaveLoadPageWritesAndReadsItsSlotsAndChoicesAndReportsWhatFails)
{
    banco b(per_gara());
    const fs::path setup = b.cartella() / "veicoli/gt86/setup";
    // Slot 2 cannot be written (a folder stands where its file goes, which reads as no setup file); slot 3
    // holds a setup whose body does not belong to this car.
    fs::create_directories(setup / "demo_2.setup");
    {
        std::ofstream f(setup / "demo_3.setup");
        f << "QUVS\nNOMESETUP BROKEN\nCHECKSUM zz\n";
    }
    auto testo_dialogo = [](gara& g) { return std::string(g.g.widget(153).testo); };
    auto s = std::make_shared<std::vector<passo_gara>>();
    auto prima = std::make_shared<std::string>();
    auto ripartizione = std::make_shared<float>(0.0f);
    apri_setup(*s);
    s->push_back({2, [](gara& g) { g.b.clicca_widget(toolbox_gui::widget_salvacarica); }});
    s->push_back({3, [](gara& g) {
                      ASSERT_EQ(g.t()->stato, toolbox_gui::stato_salvacarica);
                      // Slots 1 and 2 are empty, slot 3 has a name; without names nothing loads or is chosen.
                      EXPECT_STREQ(g.g.leggi_testo(21), "< NO SETUP >");
                      EXPECT_STREQ(g.g.leggi_testo(23), "< NO SETUP >");
                      EXPECT_STREQ(g.g.leggi_testo(25), "BROKEN");
                      const bool nomi[3] = {false, false, true};
                      for (int i = 0; i < 3; ++i) {
                          EXPECT_EQ(g.g.widget(20 + 2 * i).abilitato, nomi[i]) << i;
                          EXPECT_EQ(g.g.widget(31 + i).abilitato, nomi[i]) << i;
                          EXPECT_EQ(g.g.widget(36 + i).abilitato, nomi[i]) << i;
                          EXPECT_TRUE(g.g.widget(10 + 2 * i).abilitato) << i;
                          EXPECT_FALSE(g.g.widget(11 + 2 * i).abilitato) << i;
                      }
                      // No choice file: qualifying and race both name slot 1, which has no setup.
                      EXPECT_EQ(g.t()->slot_qualifica, 0);
                      EXPECT_EQ(g.t()->slot_gara, 0);
                      EXPECT_STREQ(g.g.leggi_testo(34), "< NO SETUP >");
                      EXPECT_STREQ(g.g.leggi_testo(39), "< NO SETUP >");
                  }});
    s->push_back({35, [](gara& g) { g.b.salva_schermata("salvacarica"); }});
    // The slot whose body does not fit: "nocaricamento.req" and the setup stays as it was.
    s->push_back({1, [&b, prima](gara& g) {
                      *prima = testo_setup(g.v(), b.cartella());
                      g.b.clicca_widget(24);
                  }});
    s->push_back({3, [&b, prima, testo_dialogo](gara& g) {
                      EXPECT_EQ(g.g.effetto, effetto_richiesta);
                      EXPECT_EQ(testo_dialogo(g), "THE_SETUP_COULD_NOT_BE_LOADED");
                      EXPECT_EQ(testo_setup(g.v(), b.cartella()), *prima);
                      EXPECT_EQ(g.t()->stato, toolbox_gui::stato_salvacarica);
                      g.b.clicca_widget(toolbox_gui::widget_no);
                  }});
    // Slot 1 named "TEST": the confirmation, the empty field taking the name, Enter saving it.
    s->push_back({3, [](gara& g) {
                      EXPECT_NE(g.g.effetto, effetto_richiesta);
                      g.b.clicca_widget(10);
                  }});
    s->push_back({3, [](gara& g) {
                      EXPECT_EQ(g.g.effetto, effetto_richiesta);
                      EXPECT_EQ(toolbox_gui::slot_in_nome, 0);
                      g.b.clicca_widget(toolbox_gui::widget_si);
                  }});
    s->push_back({3, [](gara& g) {
                      EXPECT_NE(g.g.effetto, effetto_richiesta);
                      EXPECT_TRUE(g.g.widget(11).abilitato);
                      EXPECT_TRUE(g.g.widget(11).selezionato);
                      EXPECT_FALSE(g.g.widget(10).abilitato);   // no other save while a slot is named
                      EXPECT_FALSE(g.g.widget(13).abilitato);
                      g.b.premi_tasto('T');
                  }});
    for (char c : std::string("EST"))
        s->push_back({2, [c](gara& g) { g.b.premi_tasto(c); }});
    s->push_back({2, [](gara& g) { g.b.premi_tasto(SDLK_RETURN); }});
    s->push_back({2, [setup, testo_dialogo, ripartizione](gara& g) {
                      EXPECT_EQ(testo_dialogo(g), "SETUP_SAVED");
                      const std::string f = leggi_file(setup / "demo_1.setup");
                      EXPECT_EQ(f.rfind("QUVS\nNOMESETUP TEST\nCHECKSUM ", 0), 0u) << f;
                      EXPECT_EQ(toolbox_gui::slot_in_nome, -1);
                      EXPECT_STREQ(g.g.leggi_testo(21), "TEST");
                      EXPECT_TRUE(g.g.widget(20).abilitato);
                      EXPECT_STREQ(g.g.leggi_testo(34), "TEST");
                      EXPECT_TRUE(g.g.widget(31).selezionato);
                      // A value changed after saving comes back with the slot.
                      regolazione_dy& r = g.v()->pompe_freno.elemento(0)->ripartizione;
                      *ripartizione = r.valore;
                      r.valore = r.minimo;
                      ASSERT_NE(r.valore, *ripartizione);
                      g.b.clicca_widget(toolbox_gui::widget_no);
                  }});
    s->push_back({3, [](gara& g) { g.b.clicca_widget(20); }});
    s->push_back({3, [testo_dialogo, ripartizione](gara& g) {
                      EXPECT_EQ(testo_dialogo(g), "SETUP_LOADED");
                      EXPECT_FLOAT_EQ(g.v()->pompe_freno.elemento(0)->ripartizione.valore, *ripartizione);
                      g.b.clicca_widget(toolbox_gui::widget_no);
                  }});
    // Slot 2 cannot be written: "nosalvataggio.req", and the page stays.
    s->push_back({3, [](gara& g) { g.b.clicca_widget(12); }});
    s->push_back({3, [](gara& g) { g.b.clicca_widget(toolbox_gui::widget_si); }});
    s->push_back({3, [](gara& g) { g.b.premi_tasto('X'); }});
    s->push_back({2, [](gara& g) { g.b.premi_tasto(SDLK_RETURN); }});
    s->push_back({2, [testo_dialogo](gara& g) {
                      EXPECT_EQ(testo_dialogo(g), "THE_SETUP_COULD_NOT_BE_SAVED");
                      EXPECT_EQ(g.t()->stato, toolbox_gui::stato_salvacarica);
                      EXPECT_STREQ(g.g.leggi_testo(23), "< NO SETUP >");
                      g.b.clicca_widget(toolbox_gui::widget_no);
                  }});
    // Slot 3 saved with an empty name: "NO_NAME".
    s->push_back({3, [](gara& g) { g.b.clicca_widget(14); }});
    s->push_back({3, [](gara& g) { g.b.clicca_widget(toolbox_gui::widget_si); }});
    s->push_back({3, [](gara& g) {
                      EXPECT_STREQ(g.g.widget(15).testo_laterale, "^");
                      g.b.premi_tasto(SDLK_RETURN);
                  }});
    s->push_back({2, [setup, testo_dialogo](gara& g) {
                      EXPECT_EQ(testo_dialogo(g), "SETUP_SAVED");
                      EXPECT_EQ(leggi_file(setup / "demo_3.setup").rfind("QUVS\nNOMESETUP NO_NAME\n", 0), 0u);
                      EXPECT_STREQ(g.g.leggi_testo(25), "NO_NAME");
                      g.b.clicca_widget(toolbox_gui::widget_no);
                  }});
    // The choices: race slot 3, then qualifying slot 3, each written at once.
    s->push_back({3, [](gara& g) { g.b.clicca_widget(38); }});
    s->push_back({3, [setup](gara& g) {
                      EXPECT_EQ(leggi_file(setup / "demo.session"), "SETUPQUALIFICA 0\nSETUPGARA 2\n");
                      EXPECT_STREQ(g.g.leggi_testo(39), "NO_NAME");
                      EXPECT_TRUE(g.g.widget(38).selezionato);
                      EXPECT_FALSE(g.g.widget(36).selezionato);
                      g.b.clicca_widget(33);
                  }});
    s->push_back({3, [setup](gara& g) {
                      EXPECT_EQ(leggi_file(setup / "demo.session"), "SETUPQUALIFICA 2\nSETUPGARA 2\n");
                      EXPECT_STREQ(g.g.leggi_testo(34), "NO_NAME");
                      g.b.clicca_widget(toolbox_gui::widget_indietro);
                  }});
    // Leaving the page closes the setup screens; opened again, the page reads the choices back.
    s->push_back({3, [](gara& g) {
                      EXPECT_EQ(g.p->setup, nullptr);
                      EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                  }});
    apri_setup(*s);
    s->push_back({2, [](gara& g) { g.b.clicca_widget(toolbox_gui::widget_salvacarica); }});
    s->push_back({3, [](gara& g) {
                      EXPECT_EQ(g.t()->slot_qualifica, 2);
                      EXPECT_EQ(g.t()->slot_gara, 2);
                      EXPECT_TRUE(g.g.widget(33).selezionato);
                      EXPECT_TRUE(g.g.widget(38).selezionato);
                      EXPECT_FALSE(g.g.widget(31).selezionato);
                      EXPECT_STREQ(g.g.leggi_testo(21), "TEST");
                      EXPECT_STREQ(g.g.leggi_testo(23), "< NO SETUP >");
                  }});
    const int esito = b.esegui(alla_gara(s));
    EXPECT_EQ(esito, 0);
    EXPECT_EQ(b.log().find("attenzione: problema con menu toolbox"), std::string::npos) << b.log();
    EXPECT_NE(b.log().find("File non QUVS"), std::string::npos);
}

namespace {

// Replaces the one occurrence of da in the file with a.
void sostituisci(const fs::path& p, const std::string& da, const std::string& a)
{
    std::string t = leggi_file(p);
    const size_t i = t.find(da);
    ASSERT_NE(i, std::string::npos) << p << ": " << da;
    t.replace(i, da.size(), a);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << t;
}

// The fixture car "prova": the demo car without fuel tank (and so without the engine and the engine's
// electronics), with three front compounds and two rear ones, a rear camber of no steps, and a third gear
// whose range reaches below the second's. Its wheels page has a button for the third compound.
void prepara_prova(const fs::path& cartella)
{
    const fs::path prova = cartella / "veicoli/prova";
    fs::copy(cartella / "veicoli/gt86", prova, fs::copy_options::recursive);
    for (const auto& voce : fs::directory_iterator(prova / "config"))
        if (voce.path().filename().string().rfind("roster_", 0) == 0)
            fs::remove(voce.path());
    // The presentation's pictures named after the car.
    for (const char* nome : {"occlusionmap", "bianco", "strumenti"})
        fs::copy_file(prova / "materiali" / (std::string(nome) + "_gt86.bmp"),
                      prova / "materiali" / (std::string(nome) + "_prova.bmp"));
    const fs::path m = prova / "modelli";
    sostituisci(m / "veicolo.dyxm", "SERBATOIO serbatoio 0 0.35 0.6\n", "");
    sostituisci(m / "veicolo.dyxm", "MOTORE motore 6 0 0 0.5 -1.0 1 0\n", "");
    sostituisci(m / "veicolo.dyxm", "ASR asr\n0\n2 3\n", "");
    sostituisci(m / "veicolo.dyxm", "MAPPAMOTORE mappa\n0\n0\n", "");
    // A third front compound: the second one again.
    std::istringstream in(leggi_file(m / "pneumatico_ant.dyxm"));
    std::vector<std::string> righe;
    for (std::string r; std::getline(in, r);)
        righe.push_back(r);
    std::string t;
    for (size_t i = 0; i < righe.size(); ++i) {
        if (righe[i].rfind("MAXVELSVERG", 0) == 0)
            for (size_t j = 46; j < 79; ++j)
                t += righe[j] + "\n";
        t += (righe[i] == "MESCOLA 0 2 2" ? std::string("MESCOLA 0 3 3") : righe[i]) + "\n";
    }
    std::ofstream(m / "pneumatico_ant.dyxm", std::ios::binary | std::ios::trunc) << t;
    sostituisci(m / "sosp_post_sx.dyxm", "CAMPANATURA -2 0 4", "CAMPANATURA -2 0 0");
    sostituisci(m / "cambio.dyxm", "MARCIA 0.42 0.605 4", "MARCIA 0.25 0.60 4");
    sostituisci(prova / "gui/setup_ruote.gui", "0 BOTTONE 2 2 14 4 BACK",
                "102 BOTTONE 72 8 6 4 3RD\n0 BOTTONE 2 2 14 4 BACK");
    // A page whose layout is missing.
    fs::remove(prova / "gui/setup_ammo.gui");
    fs::create_directories(prova / "setup");
    std::ofstream(prova / "setup/demo.session") << "SETUPQUALIFICA 7\nSETUPGARA -4\n";
}

}  // namespace

TEST(Setup, AFixtureCarWithoutTankAndWithUnevenCompoundsGearsAndStepsKeepsTheRulesOfTheBinding)
{
    // The engine-less car's view draws slowly in software: the smallest window.
    banco b(per_gara("prova", 200, 150));
    prepara_prova(b.cartella());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto s = std::make_shared<std::vector<passo_gara>>();
    auto t0 = std::make_shared<int32_t>(0);
    // Driving with the in-car page open: no fuel slider, and the race goes on.
    s->push_back({3, [](gara& g) {
                      ASSERT_STREQ(g.v()->nome, "prova");
                      EXPECT_EQ(g.v()->serbatoi.numero, 0);
                      EXPECT_EQ(g.v()->ruota(0)->mescola.massimo, 3);
                      EXPECT_EQ(g.v()->ruota(2)->mescola.massimo, 2);
                      g.b.clicca_widget(partita_gui::widget_riprendi);
                  }});
    s->push_back({3, [](gara& g) {
                      ASSERT_EQ(g.p->stato, partita_gui::stato_guida);
                      g.b.premi_tasto('g');
                  }});
    s->push_back({3, [t0](gara& g) {
                      EXPECT_TRUE(g.p->pagina_aperta);
                      EXPECT_EQ(g.g.widget(partita_gui::widget_carburante).passi, 20);
                      EXPECT_STREQ(g.g.widget(partita_gui::widget_carburante).testo_laterale, " %");
                      *t0 = g.q.evento_->mondo->tempo();
                  }});
    s->push_back({6, [t0](gara& g) {
                      EXPECT_TRUE(g.p->pagina_aperta);
                      EXPECT_EQ(g.p->stato, partita_gui::stato_guida);
                      EXPECT_GE(g.q.evento_->mondo->tempo(), *t0 + 6 * banco::ms_per_frame);
                      g.b.premi_tasto('g');
                  }});
    s->push_back({3, [](gara& g) {
                      EXPECT_FALSE(g.p->pagina_aperta);
                      g.b.premi_tasto(SDLK_ESCAPE);
                  }});
    s->push_back({3, [](gara& g) { EXPECT_EQ(g.p->stato, partita_gui::stato_menu); }});
    apri_setup(*s);
    // Wheels: the rear camber without steps is not shown, its buttons do nothing, yet its slider writes it.
    s->push_back({1, [](gara& g) { g.b.clicca_widget(10); }});
    s->push_back({4, [](gara& g) {
                      ASSERT_EQ(g.t()->stato, toolbox_gui::stato_ruote);
                      const regolazione_dy& c = g.v()->sospensione(2)->campanatura;
                      EXPECT_EQ(c.passi, 0);
                      EXPECT_EQ(g.g.widget(50).passi, 20);
                      EXPECT_STREQ(g.g.widget(50).testo_laterale, " %");
                      EXPECT_FLOAT_EQ(c.valore, c.minimo + (c.massimo - c.minimo) * 0.5f);
                      g.b.clicca_widget(52);
                  }});
    for (int w : {51, 102}) {
        s->push_back({2, [w](gara& g) {
                          const regolazione_dy& c = g.v()->sospensione(2)->campanatura;
                          EXPECT_FLOAT_EQ(c.valore, c.minimo + (c.massimo - c.minimo) * 0.5f) << w;
                          EXPECT_FLOAT_EQ(g.g.widget(50).valore, 0.5f);
                          g.b.clicca_widget(w);
                      }});
    }
    // The third compound reaches only the front wheels; each button shows the last wheel offering it.
    s->push_back({2, [](gara& g) {
                      const int atteso[4] = {2, 2, 0, 0};
                      for (int i = 0; i < 4; ++i)
                          EXPECT_EQ(g.v()->ruota(i)->mescola.valore, atteso[i]) << i;
                  }});
    s->push_back({1, [](gara& g) {
                      EXPECT_TRUE(g.g.widget(100).selezionato);
                      EXPECT_FALSE(g.g.widget(101).selezionato);
                      EXPECT_TRUE(g.g.widget(102).selezionato);
                      g.b.clicca_widget(0);
                  }});
    // Transmission: the final drive at 0.9 of its 10 steps goes to 1 and stays there; the third gear
    // lowered below the second ends equal to it.
    s->push_back({4, [](gara& g) {
                      regolazione_dy& r = g.v()->differenziale(0)->rapporto_ponte;
                      ASSERT_EQ(r.passi, 10);
                      r.valore = r.minimo + (r.massimo - r.minimo) * 0.9f;
                      g.b.clicca_widget(14);
                  }});
    s->push_back({4, [](gara& g) {
                      ASSERT_EQ(g.t()->stato, toolbox_gui::stato_trasmissione);
                      EXPECT_FLOAT_EQ(g.g.widget(31).valore, 0.9f);
                      g.b.clicca_widget(33);
                  }});
    for (int volta = 0; volta < 2; ++volta) {
        s->push_back({2, [volta](gara& g) {
                          const regolazione_dy& r = g.v()->differenziale(0)->rapporto_ponte;
                          EXPECT_FLOAT_EQ(g.g.widget(31).valore, 1.0f) << volta;
                          EXPECT_FLOAT_EQ(r.valore, r.massimo) << volta;
                          g.b.clicca_widget(volta == 0 ? 33 : 50);
                      }});
    }
    s->push_back({2, [](gara& g) {
                      const scatola_cambio_dy* c = g.v()->cambio(0);
                      // From the middle of 0.25 .. 0.60 in 4 steps one down: 0.3375, still above the second.
                      EXPECT_NEAR(c->marce[3].valore, 0.3375f, 1e-5f);
                      EXPECT_GT(c->marce[3].valore, c->marce[2].valore);
                      g.b.clicca_widget(50);
                  }});
    s->push_back({2, [](gara& g) {
                      const scatola_cambio_dy* c = g.v()->cambio(0);
                      EXPECT_FLOAT_EQ(c->marce[3].valore, c->marce[2].valore);
                      EXPECT_FLOAT_EQ(c->rapporto_inverso[3], 1.0f / c->marce[2].valore);
                      g.b.clicca_widget(0);
                  }});
    // Balance: without a tank the page shows no fuel and the rest works.
    s->push_back({4, [](gara& g) { g.b.clicca_widget(15); }});
    s->push_back({4, [](gara& g) {
                      ASSERT_EQ(g.t()->stato, toolbox_gui::stato_bilanciamento);
                      EXPECT_EQ(g.g.widget(16).passi, 20);
                      EXPECT_STREQ(g.g.widget(16).testo_laterale, " %");
                      const regolazione_dy& r = g.v()->pompe_freno.elemento(0)->ripartizione;
                      EXPECT_EQ(g.g.widget(20).passi, r.passi);
                      g.b.clicca_widget(22);
                  }});
    s->push_back({2, [](gara& g) {
                      const regolazione_dy& r = g.v()->pompe_freno.elemento(0)->ripartizione;
                      // 15 steps from the middle (7.5, shown at step 7) one up: step 8.
                      EXPECT_NEAR(r.valore, al_passo(r, 8), 1e-5f);
                  }});
    s->push_back({30, [](gara& g) {
                      EXPECT_EQ(g.t()->stato, toolbox_gui::stato_bilanciamento);
                      g.b.salva_schermata("bilanciamento_senza_serbatoio");
                      g.b.clicca_widget(0);
                  }});
    // A choice file naming slots that do not exist: neither names a setup, nothing is selected.
    s->push_back({4, [](gara& g) { g.b.clicca_widget(toolbox_gui::widget_salvacarica); }});
    s->push_back({3, [](gara& g) {
                      ASSERT_EQ(g.t()->stato, toolbox_gui::stato_salvacarica);
                      EXPECT_EQ(g.t()->slot_qualifica, 7);
                      EXPECT_EQ(g.t()->slot_gara, -4);
                      EXPECT_STREQ(g.g.leggi_testo(34), "< NO SETUP >");
                      EXPECT_STREQ(g.g.leggi_testo(39), "< NO SETUP >");
                      for (int i = 0; i < 3; ++i) {
                          EXPECT_FALSE(g.g.widget(31 + i).selezionato) << i;
                          EXPECT_FALSE(g.g.widget(36 + i).selezionato) << i;
                      }
                      g.b.clicca_widget(toolbox_gui::widget_indietro);
                  }});
    s->push_back({3, [](gara& g) { EXPECT_EQ(g.p->setup, nullptr); }});
    apri_setup(*s);
    // The dampers page has no layout: the setup screens close with their log line, back to the menu.
    s->push_back({4, [](gara& g) {
                      EXPECT_EQ(g.b.log().find("attenzione: problema con menu toolbox"), std::string::npos);
                      g.b.clicca_widget(12);
                  }});
    s->push_back({3, [](gara& g) {
                      EXPECT_EQ(g.p->setup, nullptr);
                      EXPECT_EQ(g.p->stato, partita_gui::stato_menu);
                      EXPECT_EQ(g.q.stato, stato_quv3_gara);
                  }});
    const int esito = b.esegui(alla_gara(s));
    EXPECT_EQ(esito, 0) << b.log();
    const std::string l = b.log();
    EXPECT_NE(l.find("attenzione: problema con menu toolbox"), std::string::npos) << l;
    EXPECT_EQ(l.find("serbatoio fuori range"), std::string::npos) << l;
    EXPECT_EQ(l.find("attenzione! errore con menu partita!"), std::string::npos) << l;
}

TEST(Setup, InCarPageFuelSliderAndNewTyresOnlyInPractice)
{
    banco b(per_gara());
    auto s = std::make_shared<std::vector<passo_gara>>();
    auto usura = [](veicolo_modello* v, float x) {
        for (int i = 0; i < v->ruote.numero; ++i)
            v->ruota(i)->imposta_usura(x);
    };
    auto usate = [](veicolo_modello* v, float x) {
        for (int i = 0; i < v->ruote.numero; ++i)
            EXPECT_NEAR(v->ruota(i)->usura(), x, 1e-4f) << i;
    };
    auto guida_e_pagina = [&s]() {
        s->push_back({3, [](gara& g) { g.b.clicca_widget(partita_gui::widget_riprendi); }});
        s->push_back({3, [](gara& g) {
                          ASSERT_EQ(g.p->stato, partita_gui::stato_guida);
                          g.b.premi_tasto('g');
                      }});
    };
    guida_e_pagina();
    // The practice: Enter and the NEW_TYRES button fit new tyres.
    s->push_back({3, [usura](gara& g) {
                      ASSERT_TRUE(g.p->pagina_aperta);
                      EXPECT_EQ(g.q.evento_->sessione, 0);
                      const elemento_gui& f = g.g.widget(partita_gui::widget_carburante);
                      EXPECT_EQ(f.passi, 40);
                      EXPECT_STREQ(f.testo_laterale, " 20 KG");
                      EXPECT_FLOAT_EQ(f.valore, 0.5f);
                      usura(g.v(), 0.5f);
                      g.b.premi_tasto(SDLK_RETURN);
                  }});
    s->push_back({2, [usura, usate](gara& g) {
                      usate(g.v(), 0.0f);
                      usura(g.v(), 0.4f);
                      g.b.clicca_widget(partita_gui::widget_gomme_nuove);
                  }});
    s->push_back({2, [usate](gara& g) {
                      usate(g.v(), 0.0f);
                      // The fuel slider at a quarter of its bar: 10 of 40 kg.
                      const elemento_gui& f = g.g.widget(partita_gui::widget_carburante);
                      g.b.clicca(f.x + f.inizio_barra + 0.25f * f.lunghezza_barra + 0.1f, f.y + f.altezza / 2.0f);
                  }});
    s->push_back({3, [](gara& g) {
                      const regolazione_dy& d = g.v()->serbatoio(0)->dimensioni;
                      EXPECT_FLOAT_EQ(g.g.widget(partita_gui::widget_carburante).valore, 0.25f);
                      EXPECT_FLOAT_EQ(d.valore, 10.0f);
                      EXPECT_STREQ(g.g.widget(partita_gui::widget_carburante).testo_laterale, " 10 KG");
                      g.b.salva_schermata("pagina");
                      g.b.premi_tasto('g');
                  }});
    // The race: neither fits them.
    s->push_back({3, [](gara& g) { g.b.premi_tasto(SDLK_ESCAPE); }});
    s->push_back({3, [](gara& g) {
                      ASSERT_EQ(g.p->stato, partita_gui::stato_menu);
                      g.b.clicca_widget(partita_gui::widget_prossima);
                  }});
    s->push_back({3, [](gara& g) { ASSERT_EQ(g.q.evento_->sessione, 1); }});
    guida_e_pagina();
    s->push_back({3, [usura](gara& g) {
                      ASSERT_TRUE(g.p->pagina_aperta);
                      usura(g.v(), 0.5f);
                      g.b.premi_tasto(SDLK_RETURN);
                  }});
    s->push_back({2, [usate](gara& g) {
                      usate(g.v(), 0.5f);
                      g.b.clicca_widget(partita_gui::widget_gomme_nuove);
                  }});
    s->push_back({2, [usate](gara& g) { usate(g.v(), 0.5f); }});
    const int esito = b.esegui(alla_gara(s));
    EXPECT_EQ(esito, 0);
}

// The binding of one slider on the panel itself, the button of the frame set by hand.
TEST(Setup, SliderBindingShowsAndReadsBackByTheRulesOfStepsAndLimits)
{
    struct caso {
        const char* nome;
        float minimo, massimo, valore;
        int passi;
        int bottone;            // 0 none, 1 minus, 2 plus
        const char* testo;      // the slider's text; the layout's " %" when the parameter is not shown
        float valore_cursore;   // after reading back
        float valore_letto;
    };
    const caso casi[] = {
        {"piu_da_0_9_a_1", 0.0f, 1.0f, 0.9f, 10, 2, "0.9", 1.0f, 1.0f},
        {"piu_a_1_resta_1", 0.0f, 1.0f, 1.0f, 10, 2, "1.0", 1.0f, 1.0f},
        {"meno_a_0_resta_0", 2.0f, 4.0f, 2.0f, 4, 1, "2.0", 0.0f, 2.0f},
        {"meno_un_passo", 2.0f, 4.0f, 3.0f, 4, 1, "3.0", 0.25f, 2.5f},
        {"fra_i_passi_scende_al_passo", 8.0f, 15.0f, 11.5f, 7, 0, "11.5", 3.0f / 7.0f, 11.0f},
        {"limiti_rovesciati", 10.0f, 0.0f, 4.0f, 5, 2, "4.0", 0.8f, 2.0f},
        // Not shown: the slider keeps the layout's position (0.5) and steps (20), the buttons do nothing,
        // and the slider still writes the parameter.
        {"zero_passi", 2.0f, 4.0f, 3.7f, 0, 2, " %", 0.5f, 3.0f},
        // Equal limits: the minus moves the unshown slider a third down (to the layout's 20 steps: 0.15), and
        // the parameter stays at its one value.
        {"limiti_uguali", 5.0f, 5.0f, 5.0f, 3, 1, " %", 0.15f, 5.0f},
    };
    banco b;
    const int esito = b.esegui(sequenza({{2, [&](banco&, gui& g) {
        for (const caso& c : casi) {
            g.svuota();
            ASSERT_TRUE(g.crea_cursore(10, "P", nullptr, 10, 10, 40, 3));
            regolazione_dy p;
            p.minimo = c.minimo;
            p.massimo = c.massimo;
            p.valore = c.valore;
            p.passi = c.passi;
            p.scala = 1.0f;
            mostra_regolazione_se_cursore(g, 10, p, "%3.1f", nullptr, 1.0f);
            const bool mostrato = std::strcmp(c.testo, " %") != 0;
            EXPECT_EQ(g.widget(10).passi, mostrato ? c.passi : 20) << c.nome;
            EXPECT_STREQ(g.widget(10).testo_laterale, c.testo) << c.nome;
            g.widget_attivato = c.bottone > 0 ? 10 + c.bottone : -1;
            leggi_regolazione_se_cursore(g, 10, p);
            EXPECT_NEAR(g.leggi_valore_cursore(10), c.valore_cursore, 1e-6f) << c.nome;
            EXPECT_NEAR(p.valore, c.valore_letto, 1e-5f) << c.nome;
        }
        // The texts: a divisor of exactly 1 stands for the scale; a current value comes first.
        regolazione_dy p;
        p.minimo = 0.0f;
        p.massimo = 0.2f;
        p.valore = 0.12f;
        p.passi = 4;
        p.scala = 0.01f;
        mostra_cursore_regolazione(g, 10, p, "%3.0f%%", nullptr, 1.0f);
        EXPECT_STREQ(g.widget(10).testo_laterale, " 12%");
        mostra_cursore_regolazione(g, 10, p, "%3.0f MM", nullptr, 0.001f);
        EXPECT_STREQ(g.widget(10).testo_laterale, "120 MM");
        const float attuale = 0.05f;
        mostra_cursore_regolazione(g, 10, p, "%1.0f(%1.0f)", &attuale, 1.0f);
        EXPECT_STREQ(g.widget(10).testo_laterale, "5(12)");
        // Past the panel's slots, or on a widget that is no slider, nothing happens.
        ASSERT_TRUE(g.crea_bottone(20, "B", nullptr, 10, 20, 10, 3));
        p.valore = 0.05f;
        g.widget_attivato = -1;
        leggi_regolazione_se_cursore(g, 20, p);
        leggi_regolazione_se_cursore(g, 154, p);
        mostra_regolazione_se_cursore(g, 200, p, "%f", nullptr, 1.0f);
        EXPECT_FLOAT_EQ(p.valore, 0.05f);
    }}}));
    EXPECT_EQ(esito, 0);
}
