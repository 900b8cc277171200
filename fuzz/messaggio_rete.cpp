// The network device's reading of game messages from a peer: the device joins a fake server as a
// client; after the welcome the server sends the input (packets of any kind). Messages of odd type go to
// a registered handler, the others stay pending for the game; both read their words and texts as the
// game does, past the end included.
#include "aiuto_fuzz.h"
#include "server_finto.h"

#include "KPN_Pacchetto.h"
#include "NetDevice.h"

#include <cstring>
#include <vector>

namespace {

// Reads a message the way the game's readers do: a text, then numbers to the end.
void leggi_messaggio(net_device& d)
{
    d.inizia_lettura();
    char testo[64];
    d.leggi_testo(testo, sizeof testo);
    while (d.posizione < d.dimensione)
        d.leggi_f();
    d.leggi();   // one word past the end: the recorder's fatal error
}

class gestore_prova : public gestore_rete {
public:
    gestore_prova() : gestore_rete("PROVA") {}
    bool accetta_messaggio(int tipo) override { return (tipo & 1) != 0; }
    void gestisci_messaggio() override
    {
        try {
            leggi_messaggio(dispositivo_rete);
        } catch (...) {
            dispositivo_rete.fine_lettura();
            throw;
        }
        dispositivo_rete.fine_lettura();
    }
};

// On the first input: the device is a global of another file, built in an order of its own.
bool prepara()
{
    dispositivo_rete.inizializza();
    gestore_prova* g = new gestore_prova();
    dispositivo_rete.aggiungi_gestore(g);
    rilascia(g);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static const bool preparato = prepara();
    (void)preparato;
    fuzz::server_finto server(fuzz::benvenuto_poi(dati, dimensione), kpn_lunghezza_saluto);
    if (server.porta() == 0)
        return 0;

    dispositivo_rete.imposta_parametri("", "", 8, "giocatore", "127.0.0.1", server.porta(), 0);
    try {
        if (dispositivo_rete.crea_client()) {
            for (int i = 0; i < 4096; ++i) {
                if (!dispositivo_rete.aggiorna())
                    break;
                if (dispositivo_rete.tipo_ricevuto() == 0)
                    continue;
                try {
                    leggi_messaggio(dispositivo_rete);
                } catch (...) {
                }
                dispositivo_rete.fine_lettura();
            }
        }
    } catch (...) {
    }
    dispositivo_rete.disattiva();
    return 0;
}
