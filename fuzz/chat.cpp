// The chat's reading of a peer's lines: the network device joins a fake server as a client with the chat
// handler registered; after the welcome the server sends the input (packets of any kind, the chat's type
// among them).
#include "aiuto_fuzz.h"
#include "server_finto.h"

#include "Chat.h"
#include "KPN_Pacchetto.h"
#include "NetDevice.h"

#include <cstring>
#include <vector>

namespace {

gestore_chat* chat = nullptr;

bool prepara()
{
    dispositivo_rete.inizializza();
    chat = new gestore_chat();
    dispositivo_rete.aggiungi_gestore(chat);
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
                if (dispositivo_rete.tipo_ricevuto() != 0)
                    dispositivo_rete.scarta_e_ricevi();   // what the chat does not take
            }
        }
    } catch (...) {
    }
    dispositivo_rete.disattiva();
    size_t n = 0;
    for (const auto& riga : chat->righe)
        n += std::strlen(riga);   // every line stays terminated
    return n > 20 * 63 ? 1 : 0;
}
