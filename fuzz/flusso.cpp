// The stream framing of the network library: bytes from a peer cut back into packets, over a stream
// (TCP) or as datagrams (UDP), through a local socket pair. The first byte picks the transport, the
// packet size and the buffer's packet count; for datagrams, each is a length byte and its bytes.
#include "aiuto_fuzz.h"

#include "KPN_Pacchetto.h"

#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// One end of a local socket pair as the library's socket.
socket_kpn estremo(int descrittore, bool datagramma)
{
    socket_kpn s;
    s.descrittore = descrittore;
    s.connesso = !datagramma;
    s.datagramma = datagramma;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione)
{
    fuzz::lettore_input ingresso(dati, dimensione);
    const uint8_t scelta = ingresso.byte();
    const bool datagrammi = scelta & 1;
    const int pacchetti = (scelta & 2) ? kpn_pacchetti_per_lettura : 1;
    const int dimensione_pacchetto = kpn_lunghezza_intestazione + 4 * ((scelta >> 2) * 4);   // 16 .. 1024
    int coppia[2];
    if (socketpair(AF_UNIX, datagrammi ? SOCK_DGRAM : SOCK_STREAM, 0, coppia) != 0)
        return 0;
    socket_kpn s = estremo(coppia[0], datagrammi);
    buffer_flusso_kpn flusso;
    flusso.alloca_buffer(dimensione_pacchetto, pacchetti);
    std::vector<uint32_t> uscita(dimensione_pacchetto / 4);
    // Reads until nothing more is waiting, as the library's callers do after each readiness poll.
    auto leggi_tutto = [&] {
        for (int giri = 0; giri < 5000; ++giri) {
            socket_kpn* attesa[] = {&s};
            if (!flusso.completo() && kpn_attendi_lettura(attesa, 1, 0) <= 0)
                return true;
            const int r = datagrammi ? flusso.ricevi(nullptr, &s, uscita.data(), dimensione_pacchetto)
                                     : flusso.ricevi(&s, nullptr, uscita.data(), dimensione_pacchetto);
            if (r < 0)
                return false;
        }
        return false;
    };
    // Nothing waits on a full socket: a stream input fits its buffer, and each datagram is read before
    // the next one is sent.
    if (datagrammi) {
        while (ingresso.resto() > 0) {
            size_t n = ingresso.byte();
            if (n > ingresso.resto())
                n = ingresso.resto();
            send(coppia[1], ingresso.dati(), n, MSG_DONTWAIT);
            for (size_t i = 0; i < n; ++i)
                ingresso.byte();
            if (!leggi_tutto())
                break;
        }
        close(coppia[1]);
    } else {
        if (ingresso.resto() > 0)
            send(coppia[1], ingresso.dati(), ingresso.resto(), MSG_DONTWAIT);
        close(coppia[1]);
        leggi_tutto();
    }
    close(coppia[0]);
    return 0;
}
