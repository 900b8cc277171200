// The event's messages reaching a client: the network device joins a fake server as a client, which
// sends the welcome and then the input (packets of any type, 100-131 among them), while the client's
// event steps and handles them.
#include "evento_fuzz.h"
#include "server_finto.h"

#include "KPN_Pacchetto.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    static bool avviato = dispositivo_rete.inizializza();
    static fuzz::banco_evento banco(modo_rete_client, nullptr);
    (void)avviato;
    banco.azzera();
    fuzz::server_finto server(fuzz::benvenuto_poi(dati, dimensione), kpn_lunghezza_saluto);
    if (server.porta() == 0)
        return 0;
    dispositivo_rete.imposta_parametri("", "", 8, "giocatore", "127.0.0.1", server.porta(), 0);
    if (dispositivo_rete.crea_client())
        for (int i = 0; i < 64 && banco.passo(); ++i) {
        }
    dispositivo_rete.disattiva();
    return 0;
}
