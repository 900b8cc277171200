#include "server_finto.h"

#include "KPN_Pacchetto.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace fuzz {

void chiudi_senza_attesa(int descrittore)
{
    linger l{1, 0};
    setsockopt(descrittore, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(descrittore);
}

server_finto::server_finto(std::vector<uint8_t> risposta, size_t byte_richiesta)
    : risposta_(std::move(risposta)), byte_richiesta_(byte_richiesta)
{
    ascolto_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (ascolto_ < 0 || bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(ascolto_, 4) != 0 ||
        getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return;
    porta_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { servi(); });
}

server_finto::~server_finto()
{
    if (ascolto_ >= 0)
        shutdown(ascolto_, SHUT_RDWR);   // an accept still waiting returns
    if (thread_.joinable())
        thread_.join();
    if (ascolto_ >= 0)
        close(ascolto_);
}

void server_finto::servi()
{
    // Every connection gets the same reply (a client that retries fails again at once), until the
    // destructor shuts the listening socket.
    for (int s; (s = accept(ascolto_, nullptr, nullptr)) >= 0;)
        rispondi(s);
}

void server_finto::rispondi(int s)
{
    if (byte_richiesta_ > 0) {
        std::vector<uint8_t> richiesta(byte_richiesta_);
        recv(s, richiesta.data(), richiesta.size(), MSG_WAITALL);
    } else {
        // Up to the blank line that ends a request header.
        std::vector<char> letti;
        char c;
        while (recv(s, &c, 1, 0) == 1) {
            letti.push_back(c);
            if (letti.size() >= 4 && std::memcmp(letti.data() + letti.size() - 4, "\r\n\r\n", 4) == 0)
                break;
        }
    }
    if (!risposta_.empty())
        send(s, risposta_.data(), risposta_.size(), MSG_NOSIGNAL);
    // The end of the reply is a reset rather than a FIN: the peer reads the reply, then sees the
    // connection closed, and no side is left waiting in TIME_WAIT (thousands of inputs would use up the
    // machine's ports).
    chiudi_senza_attesa(s);
}

std::vector<uint8_t> benvenuto_poi(const uint8_t* dati, size_t dimensione)
{
    std::vector<uint8_t> risposta(kpn_lunghezza_intestazione);
    intestazione_kpn benvenuto{kpn_magia, kpn_lunghezza_intestazione, kpn_benvenuto, kpn_id_server, 2};
    kpn_intestazione_a_rete(&benvenuto);
    std::memcpy(risposta.data(), &benvenuto, sizeof benvenuto);
    risposta.insert(risposta.end(), dati, dati + dimensione);
    return risposta;
}

}  // namespace fuzz
