// The computer drivers' test bench: the demo circuit and demo cars in a temporary folder, computer drivers
// sharing one track knowledge, the standings and the world, stepped as the event steps them (lights,
// drivers from the last to the first, world tick, crossings, race control, order). The learned file with
// the line complete is made once per test program, by a quick search, so no run waits for the search.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Casuale.h"
#include "Classifica.h"
#include "DescrittoreEvento.h"
#include "InfoCircuitoIA.h"
#include "Pilota.h"
#include "PilotaIA.h"
#include "game/mondo_prova.h"

namespace banco_ia {

namespace fs = std::filesystem;

constexpr float kmh = 1.0f / 1800.0f;
constexpr const char* percorso_appreso = "circuiti/demo/config/ia_gt86.config";
constexpr const char* percorso_parametri = "veicoli/gt86/config/ia.config";

// Replaces the values of some keys of a configuration text.
inline std::string con_valori(std::string t, const std::vector<std::pair<std::string, std::string>>& cambi)
{
    for (const auto& [chiave, valore] : cambi) {
        const size_t p = t.find(chiave + ": ");
        if (p == std::string::npos) {
            ADD_FAILURE() << "no key " << chiave;
            continue;
        }
        t.replace(p, t.find('\n', p) - p, chiave + ": " + valore);
    }
    return t;
}

// The demo content in the current folder: circuit, obstacles, the demo car with its setup and parameters.
// These runs keep the line's margins wider than the shipped ones and the pit lane's corner look-ahead, counted
// in segments of some 5 m, a fifth of the shipped one; the shipped ones are raced in pilota_ia_asfalto_test.
// With spediti the shipped parameters stay as they are.
inline void prepara_contenuto(bool spediti = false)
{
    prepara_demo();
    copia_contenuto("veicoli/gt86/config");
    fs::create_directories("circuiti/demo/config");
    if (spediti)
        return;
    const std::string t = cartella_temporanea::leggi(percorso_parametri);
    cartella_temporanea::scrivi(percorso_parametri, con_valori(t, {{"LATOPISTALENTA", "1.200000"},
                                                                   {"LATOPISTAVELOCE", "1.400000"},
                                                                   {"LATOPISTAESTERNO", "1.600000"},
                                                                   {"ANTICIPOCURVBOX", "0.040000"}}));
}

// The learned file of a complete line on the demo circuit, made on the first call in a folder of its
// own: a search whose levels end after a few hundred passes, then two laps of the braking-point scan.
// With spediti the line is searched with the shipped parameters.
inline const std::string& testo_appreso(bool spediti = false)
{
    static std::string testi[2];
    std::string& testo = testi[spediti ? 1 : 0];
    if (!testo.empty())
        return testo;
    cartella_temporanea cartella;
    prepara_contenuto(spediti);
    const std::string parametri = cartella_temporanea::leggi(percorso_parametri);
    cartella_temporanea::scrivi(percorso_parametri, con_valori(parametri, {{"LIVELLORILASS", "300"}}));
    circuito_modello* c = new circuito_modello("demo");
    veicolo_modello* v = new veicolo_modello("gt86", "pilota", "", "", "demo");
    info_circuito_ia* ia = new info_circuito_ia(v, c);
    for (int64_t i = 0; !ia->completa() && i < 100000000; ++i)
        ia->passo_ricerca(c);
    EXPECT_TRUE(ia->completa());
    for (int i = 0; i < 4 * ia->numero_sezioni; ++i)
        ia->passo_ricerca(c);
    EXPECT_GE(ia->numero_staccate, 3);
    rilascia(ia);
    rilascia(v);
    rilascia(c);
    testo = cartella_temporanea::leggi(percorso_appreso);
    return testo;
}

// A roster line's six values: no spread, no mistakes.
inline const float* parametri_fissi()
{
    static const float p[6] = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    return p;
}

}  // namespace banco_ia

class BancoPilotaIA : public ::testing::Test {
protected:
    cartella_temporanea cartella;
    circuito_modello* circuito = nullptr;
    registratore_memoria* memoria = nullptr;
    elenco<veicolo_modello> veicoli;
    elenco<pilota> piloti;
    elenco<ostacolo_modello>* ostacoli = nullptr;
    mondoQUV_modello* mondo = nullptr;
    classifica* standings = nullptr;
    uint32_t regole_direzione[6] = {0, 0, 0, 0, 0, 0};
    uint32_t tipo_sessione = 0;
    // Throttle and brake as the drivers wrote them in the last step, before the tick (the vehicle's
    // computer-driving assist trims the brake channel during the tick).
    float gas_scritto[8] = {};
    float freno_scritto[8] = {};

    // The content; with appreso the learned file of a complete line goes in first.
    void prepara_contenuto(bool appreso = true)
    {
        banco_ia::prepara_contenuto();
        if (appreso) {
            const std::string& t = banco_ia::testo_appreso();
            cartella_temporanea::scrivi(banco_ia::percorso_appreso, t);
        }
    }
    // Cars and computer drivers (numbered from 0), the standings and the world.
    void costruisci(int numero_auto, const float* parametri = banco_ia::parametri_fissi(), bool con_ostacoli = false)
    {
        circuito = new circuito_modello("demo");
        memoria = new registratore_memoria(1000000, 1);
        for (int i = 0; i < numero_auto; ++i) {
            veicolo_modello* v = new veicolo_modello("gt86", "pilota", "", "", "demo");
            veicoli.aggiungi(v);
            pilota* p = new pilota(i, v, 0, parametri);
            piloti.aggiungi(p);
            rilascia(v);
            rilascia(p);
        }
        for (int i = 0; i < numero_auto; ++i)
            piloti.voci[i]->imposta_tipo(pilota_ia, circuito, &piloti);
        standings = new classifica();
        for (int i = 0; i < numero_auto; ++i)
            standings->aggiungi_pilota(piloti.voci[i]);
        ostacoli = con_ostacoli ? carica_ostacoli(circuito) : new elenco<ostacolo_modello>(1);
        mondo = new mondoQUV_modello(memoria, circuito, &veicoli, ostacoli);
    }
    void TearDown() override { smonta(); }
    // Everything built goes; the last driver's release writes the learned file. costruisci may follow.
    void smonta()
    {
        rilascia(mondo);
        // A list holds a reference on itself while it has elements.
        if (standings != nullptr)
            while (!standings->vuota())
                standings->rimuovi_pilota(standings->primo_elemento());
        rilascia(standings);
        rilascia(ostacoli);
        // The drivers' last references go with the lists; the shared knowledge writes its file then.
        while (piloti.numero > 0)
            piloti.rimuovi(piloti.numero - 1);
        while (veicoli.numero > 0)
            veicoli.rimuovi(veicoli.numero - 1);
        rilascia(memoria);
        rilascia(circuito);
        mondo = nullptr;
        standings = nullptr;
        ostacoli = nullptr;
        memoria = nullptr;
        circuito = nullptr;
    }
    // A session from the world's time 0, as the event starts one; later ones carry the results.
    void sessione(uint32_t tipo, int32_t giri, int32_t durata, bool prosegui = false)
    {
        tipo_sessione = tipo;
        mondo->azzera(0);
        const float limite = 60.0f * banco_ia::kmh;
        if (prosegui)
            standings->prosegui_sessione(circuito, tipo, giri, durata, limite);
        else
            standings->inizia_sessione(circuito, tipo, giri, durata, limite);
    }
    // One event step.
    void passo()
    {
        standings->aggiorna_semaforo(circuito, mondo->tempo());
        for (int i = piloti.numero - 1; i >= 0; --i)
            piloti.voci[i]->passo(circuito);
        for (int i = 0; i < piloti.numero && i < 8; ++i) {
            gas_scritto[i] = veicoli.voci[i]->comandi.canale[CANALE_ACCELERATORE].valore;
            freno_scritto[i] = veicoli.voci[i]->comandi.canale[CANALE_FRENO].valore;
        }
        mondo->avanza();
        standings->aggiorna_passaggi(circuito, mondo->tempo());
        standings->direzione_gara(circuito, mondo->tempo(), regole_direzione);
        standings->ordina_posizioni();
    }
    pilota* p(int i) const { return piloti.voci[i]; }
    veicolo_modello* v(int i) const { return veicoli.voci[i]; }
    info_circuito_ia* ia() const { return piloti.voci[0]->info_ia; }
    float u(int i) const { return piloti.voci[i]->velocita_longitudinale(); }
    uint32_t zona(int i) const { return zona_di(static_cast<codice_posizione>(v(i)->tracciamento.codice_pista)); }
};
