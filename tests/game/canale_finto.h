// A scripted channel for the event's messages: crafted messages queued to arrive, every send kept, the
// millisecond clock driven by hand so that waits run out without real time passing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "CanaleEvento.h"
#include "KQ_Tempo.h"
#include "NetDevice.h"

struct messaggio_finto {
    int tipo = 0;
    int peer = 0;       // sender of an arriving message, destination of a sent one
    int modo_invio = 0;
    std::vector<int32_t> parole;
    int32_t orologio = 0;  // the hand clock when it was sent
};

// The hand clock: what tempo_corrente_ms reads while a canale_finto lives.
inline int32_t& orologio_finto()
{
    static int32_t t = 0;
    return t;
}

class canale_finto : public canale_evento {
public:
    int modo_rete = modo_rete_server;
    int id = 1;
    int32_t passo_pausa_ms = 10;  // the hand clock moves this much at each pause of a wait
    std::deque<messaggio_finto> in_arrivo;  // arrived, taken one at a time by aggiorna and scarta_e_ricevi
    std::vector<messaggio_finto> inviati;
    struct maschera { int giocatore, mittente; bool attivo; };
    std::vector<maschera> maschere;
    std::vector<int> presenti;  // peers in the session; every id counts as present when empty
    // Called after each send, to queue the other side's answer.
    std::function<void(canale_finto&, const messaggio_finto&)> risposta;

    canale_finto()
    {
        orologio_finto() = 0;
        imposta_orologio_ms([] { return orologio_finto(); });
        lettore.tipo = scrittore.tipo = tipo_registratore_rete;
        lettore.dettaglio = scrittore.dettaglio = dettaglio_registratore_completo;
        lettore.buffer_lettura = parole_lettura;
        scrittore.buffer_scrittura = parole_scrittura;
    }
    ~canale_finto() override { imposta_orologio_ms(nullptr); }

    void arriva(int tipo, int mittente, std::vector<int32_t> parole)
    {
        messaggio_finto m;
        m.tipo = tipo;
        m.peer = mittente;
        m.parole = std::move(parole);
        in_arrivo.push_back(std::move(m));
    }
    std::vector<messaggio_finto> inviati_di_tipo(int tipo) const
    {
        std::vector<messaggio_finto> r;
        for (const messaggio_finto& m : inviati)
            if (m.tipo == tipo)
                r.push_back(m);
        return r;
    }

    int modo() const override { return modo_rete; }
    int id_proprio() const override { return id; }
    bool aggiorna() override
    {
        if (!in_attesa && !in_arrivo.empty()) {
            pendente = in_arrivo.front();
            in_arrivo.pop_front();
            in_attesa = true;
        }
        return true;
    }
    bool ha_pendente() const { return in_attesa; }
    int tipo_ricevuto() const override { return in_attesa ? pendente.tipo : 0; }
    int mittente_ricevuto() const override { return in_attesa ? pendente.peer : -1; }
    registratore& inizia_lettura() override
    {
        lettore.posizione = 0;
        lettore.dimensione = 0;
        if (in_attesa) {
            const std::vector<int32_t>& p = pendente.parole;
            for (size_t i = 0; i < p.size() && i < parole_messaggio_rete; ++i)
                parole_lettura[i] = p[i];
            lettore.dimensione = static_cast<int32_t>(p.size() < parole_messaggio_rete ? p.size() : parole_messaggio_rete);
        }
        return lettore;
    }
    void fine_lettura() override
    {
        in_attesa = false;
        lettore.dimensione = lettore.posizione = 0;
    }
    bool scarta_e_ricevi() override
    {
        fine_lettura();
        return aggiorna();
    }
    bool scarta_pendenti() override
    {
        while (in_attesa)
            scarta_e_ricevi();
        return true;
    }
    registratore& inizia_scrittura() override
    {
        scrittore.numero = 0;
        scrittore.capacita = parole_messaggio_rete;
        return scrittore;
    }
    bool invia(int tipo, int destinazione, int modo_invio) override
    {
        invia_copia(tipo, destinazione, modo_invio);
        scrittore.capacita = 0;
        return true;
    }
    bool invia_copia(int tipo, int destinazione, int modo_invio) override
    {
        messaggio_finto m;
        m.tipo = tipo;
        m.peer = destinazione;
        m.modo_invio = modo_invio;
        m.parole.assign(parole_scrittura, parole_scrittura + scrittore.numero);
        m.orologio = orologio_finto();
        inviati.push_back(m);
        if (risposta)
            risposta(*this, m);
        return true;
    }
    void imposta_maschera(int giocatore, int mittente, bool attivo) override
    {
        maschere.push_back({giocatore, mittente, attivo});
    }
    bool giocatore_presente(int g) const override
    {
        if (presenti.empty())
            return true;
        for (int p : presenti)
            if (p == g)
                return true;
        return false;
    }
    const char* nome_giocatore(int) const override { return "Remoto"; }
    void pausa() override { orologio_finto() += passo_pausa_ms; }

private:
    messaggio_finto pendente;
    bool in_attesa = false;
    registratore lettore;
    registratore scrittore;
    int32_t parole_lettura[parole_messaggio_rete] = {};
    int32_t parole_scrittura[parole_messaggio_rete] = {};
};
