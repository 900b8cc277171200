// Cars of computer drivers driven by a script through their throttle, brake and steering, for the event's
// tests and benchmarks.
#pragma once

#include <cmath>
#include <cstdint>

#include "CircuitoModello.h"
#include "Evento.h"
#include "VeicoloModello.h"

// Drives every computer driver's car round the lap: out of its box along the pit line, then in a lane of
// its own at a speed the corners ahead allow, slowing behind a car in its lane.
class guida_scritta : public guida_sostitutiva {
public:
    float velocita_massima = 30.0f;  // m/s
    float accelerazione_laterale = 5.0f;  // m/s^2 in corners
    float decelerazione = 4.0f;      // m/s^2 planned braking
    float velocita_box = 12.0f;      // m/s in the pit lane
    float corsie[64];                // lateral of each slot's lane, m
    int32_t tempo_corsia[64];        // world time the lane was chosen at

    explicit guida_scritta(evento* e) : e_(e)
    {
        for (int i = 0; i < 64; ++i) {
            corsie[i] = 0.0f;
            tempo_corsia[i] = -1;
        }
    }

    void guida(int32_t posto, pilota* p, circuito_modello* c) override
    {
        veicolo_modello* v = p->modello;
        const tracciamento_pista_dy& tr = v->tracciamento;
        const int zona = zona_di(static_cast<codice_posizione>(tr.codice_pista));
        const bool in_corsia = zona == zona_corsia_box || zona == zona_area_box;
        const int32_t t = e_->mondo->tempo();
        if (tempo_corsia[posto] < 0 || t < tempo_corsia[posto]) {
            // A new session: a lane from the grid slot, or one by the slot parity out of the pit.
            tempo_corsia[posto] = t;
            corsie[posto] = in_corsia ? ((posto % 2) ? 1.5f : -1.5f)
                                      : std::fmax(-2.0f, std::fmin(2.0f, tr.laterale_pista));
            if (v->cambi.numero > 0)
                v->cambio(0)->imposta_modo(v->cambio(0)->modo() | CAMBIO_AUTOMATICO);
            v->comandi.canale[CANALE_MARCIA].intero = 1;
            v->comandi.canale[CANALE_MARCIA].flag = FLAG_COMANDO_SCRITTO;
        }

        if (c->stato & 0xF0u) {
            // Red lights: held.
            scrivi(v, CANALE_ACCELERATORE, 0.0f);
            scrivi(v, CANALE_FRENO, 1.0f);
            return;
        }
        const float giro = c->lunghezza_totale;
        const float d = tr.distanza_pista;
        const float u = v->velocita_avanti() * 500.0f;  // m/s
        const float avanti = 6.0f + 0.6f * std::fabs(u);

        // Target point: the pit line in the pit lane, else the lane.
        float bersaglio[3];
        punto_per(c, d + avanti, in_corsia, corsie[posto], bersaglio);

        // Speed the corners ahead allow, with room to brake.
        float obiettivo = in_corsia ? velocita_box : velocita_massima;
        for (float x = 0.0f; x <= 150.0f; x += 10.0f) {
            const segmento_circuito& s = c->segmenti[segmento_a(c, d + x)];
            if (std::fabs(s.raggio) < 1000.0f) {
                const float vc = std::sqrt(accelerazione_laterale * std::fabs(s.raggio));
                obiettivo = std::fmin(obiettivo, std::sqrt(vc * vc + 2.0f * decelerazione * x));
            }
        }
        // A car ahead in the lane.
        for (int32_t j = 0; j < e_->veicoli.numero; ++j) {
            if (j == posto)
                continue;
            const veicolo_modello* w = e_->veicoli.voci[j];
            if (w->flag & RIPRODUZIONE_RETE)
                continue;
            float gap = w->tracciamento.distanza_pista - d;
            if (gap < -0.5f * giro)
                gap += giro;
            if (gap <= 0.0f || gap > 25.0f || std::fabs(w->tracciamento.laterale_pista - tr.laterale_pista) > 2.5f)
                continue;
            obiettivo = std::fmin(obiettivo, std::fmax(0.0f, (gap - 8.0f) * 0.8f));
        }

        // Steering towards the target, in the car's frame (forward is the body's -z); a positive relative
        // steer turns left.
        const float(*m)[4] = v->cinematica->matrice_locale;
        const float dx = bersaglio[0] - static_cast<float>(v->posizione[0]);
        const float dz = bersaglio[2] - static_cast<float>(v->posizione[2]);
        const float destra = dx * m[0][0] + dz * m[0][2];
        const float fronte = -(dx * m[2][0] + dz * m[2][2]);
        const float angolo = std::atan2(destra, fronte);
        const float sterzo = std::fmax(-1.0f, std::fmin(1.0f, -2.0f * angolo));
        if (v->sterzi.numero > 0)
            v->sterzo(0)->imposta_sterzo_relativo(sterzo);

        const float errore = obiettivo - u;
        const float gas = std::fmax(0.0f, std::fmin(1.0f, 0.3f * errore + 0.3f));
        const float freno = errore < -1.0f ? std::fmin(1.0f, -0.15f * errore) : 0.0f;
        scrivi(v, CANALE_ACCELERATORE, freno > 0.0f ? 0.0f : gas);
        scrivi(v, CANALE_FRENO, freno);
    }

private:
    evento* e_;

    static void scrivi(veicolo_modello* v, int canale, float x)
    {
        v->comandi.canale[canale].valore = x;
        v->comandi.canale[canale].flag = FLAG_COMANDO_SCRITTO;
    }
    static int segmento_a(const circuito_modello* c, float d)
    {
        const float giro = c->lunghezza_totale;
        d = std::fmod(d, giro);
        if (d < 0.0f)
            d += giro;
        // The segments are nearly even: start from the proportional guess.
        int i = static_cast<int>(d / giro * static_cast<float>(c->num_segmenti));
        if (i >= c->num_segmenti)
            i = c->num_segmenti - 1;
        while (i > 0 && c->segmenti[i].distanza_inizio > d)
            --i;
        while (i + 1 < c->num_segmenti && c->segmenti[i + 1].distanza_inizio <= d)
            ++i;
        return i;
    }
    static void punto_per(const circuito_modello* c, float d, bool corsia, float laterale, float out[3])
    {
        const int i = segmento_a(c, d);
        const segmento_circuito& s = c->segmenti[i];
        if (corsia) {
            for (int k = 0; k < 3; ++k)
                out[k] = s.punto_corsia[k];
            return;
        }
        const float giro = c->lunghezza_totale;
        float x = std::fmod(d, giro);
        if (x < 0.0f)
            x += giro;
        const float f = s.lunghezza > 0.0f ? std::fmin(1.0f, (x - s.distanza_inizio) / s.lunghezza) : 0.0f;
        c->punto_laterale(static_cast<codice_posizione>(i), out, laterale, f);
    }
};
