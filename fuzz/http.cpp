// HTTP reply headers read by the network device's HTTP client, then the body as far as it goes: the
// input is the whole reply of a fake server to a GET.
#include "aiuto_fuzz.h"
#include "server_finto.h"

#include "NetDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::server_finto server(std::vector<uint8_t>(dati, dati + dimensione), 0);
    if (server.porta() == 0 || dispositivo_rete.invia_get("127.0.0.1", "/lobby/stato", server.porta()) != 0) {
        dispositivo_rete.http_chiudi();
        return 0;
    }
    if (dispositivo_rete.http_leggi_intestazione() == 0) {
        dispositivo_rete.http_lunghezza();
        char corpo[700];
        for (int i = 0; i < 16 && dispositivo_rete.http_ricevi(corpo, sizeof corpo) > 0; ++i) {
        }
    }
    dispositivo_rete.http_chiudi();
    return 0;
}
