// Control packets of the network library from a hostile peer, on both sides of a loopback connection.
// First byte even: a server is opened and two raw peers connect, then send it their bytes (hello, join,
// leave, data to forward) over TCP, and the first one a datagram from its own port. Odd: a client connects to a fake
// server that answers its hello with the input (welcome, join, leave, refusal, data). The rest of the
// input is cut into the peers' parts by length bytes.
#include "aiuto_fuzz.h"
#include "server_finto.h"

#include "KPN_Interno.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int dimensione_pacchetto = 16 + 4 * 256;
constexpr const char* password = "segreta";

std::vector<uint8_t> parte(fuzz::lettore_input& ingresso)
{
    size_t n = ingresso.byte() * 8;
    if (n > ingresso.resto())
        n = ingresso.resto();
    std::vector<uint8_t> p(ingresso.dati(), ingresso.dati() + n);
    for (size_t i = 0; i < n; ++i)
        ingresso.byte();
    return p;
}

sockaddr_in indirizzo_locale(int porta)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int porta_di(int s)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// A port free for UDP and TCP at the moment of asking.
int porta_libera()
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = indirizzo_locale(0);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int p = porta_di(s);
    close(s);
    return p;
}

int connetti_grezzo(int porta)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = indirizzo_locale(porta);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

void invia(int s, const std::vector<uint8_t>& byte)
{
    if (s >= 0 && !byte.empty())
        send(s, byte.data(), byte.size(), MSG_NOSIGNAL);
}

void lato_server(fuzz::lettore_input& ingresso)
{
    const std::vector<uint8_t> a = parte(ingresso), b = parte(ingresso), d = parte(ingresso);
    server_kpn server;
    const int porta = porta_libera();
    if (server.apri(porta, 8, "prova", password, dimensione_pacchetto) != 0)
        return;
    const int pa = connetti_grezzo(porta), pb = connetti_grezzo(porta);
    server.servi(20);   // takes the two connections
    server.servi(20);
    invia(pa, a);
    invia(pb, b);
    // A datagram from the first peer's own address and port, as its client would send it.
    int u = socket(AF_INET, SOCK_DGRAM, 0);
    if (pa >= 0) {
        sockaddr_in da = indirizzo_locale(porta_di(pa)), verso = indirizzo_locale(porta);
        if (bind(u, reinterpret_cast<sockaddr*>(&da), sizeof da) == 0 && !d.empty())
            sendto(u, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&verso), sizeof verso);
    }
    for (int i = 0; i < 64; ++i)
        server.servi(0);
    close(u);
    // The peers leave with a reset, never a FIN first: no port is left in TIME_WAIT.
    if (pa >= 0)
        fuzz::chiudi_senza_attesa(pa);
    if (pb >= 0)
        fuzz::chiudi_senza_attesa(pb);
    server.servi(0);
    server.chiudi();
}

void lato_client(fuzz::lettore_input& ingresso)
{
    // The fake server takes the hello and answers with the input.
    fuzz::server_finto server(std::vector<uint8_t>(ingresso.dati(), ingresso.dati() + ingresso.resto()),
                              kpn_lunghezza_saluto);
    if (server.porta() == 0)
        return;
    client_kpn client;
    pacchetto_kpn* ricezione = kpn_alloca_pacchetto(dimensione_pacchetto);
    if (client.connetti("127.0.0.1", server.porta(), password, -1, "giocatore", dimensione_pacchetto, ricezione) ==
        0) {
        for (int i = 0; i < 256 && client.ricevi(0, ricezione) >= 0; ++i) {
        }
    }
    client.chiudi();
    kpn_libera_pacchetto(ricezione);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    if (ingresso.byte() & 1)
        lato_client(ingresso);
    else
        lato_server(ingresso);
    return 0;
}
