/*
 * Frames packets for TCP and UDP: each starts with a header holding a magic number and a total
 * length, in network order on the wire and in host order for callers. A stream buffer gathers
 * received bytes, checks that a whole packet lies at its start, hands that one over and keeps what
 * follows it. Sending fills in the same two header fields and picks the datagram or the stream.
 * The buffer needs one successful allocation before it can receive.
 */
#include "KPN_Pacchetto.h"

#include <arpa/inet.h>
#include <cstring>
#include <new>

namespace {

uint32_t leggi32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool inizia_con_magia(const unsigned char* p) { return leggi32(p) == kpn_magia; }

} // namespace

pacchetto_kpn* kpn_alloca_pacchetto(int dimensione) {
    if (dimensione < kpn_lunghezza_intestazione) return nullptr;
    // Allocated as 32-bit words so that the header fields are aligned: 1001 bytes become 251
    // words, 1004 bytes, all zero.
    auto* parole = new (std::nothrow) uint32_t[(dimensione + 3) / 4]();
    return reinterpret_cast<pacchetto_kpn*>(parole);
}

void kpn_libera_pacchetto(pacchetto_kpn* p) { delete[] reinterpret_cast<uint32_t*>(p); }

void kpn_intestazione_a_rete(intestazione_kpn* t) {
    t->magia = htonl(t->magia);
    t->lunghezza = htonl(t->lunghezza);
    t->tipo = htonl(t->tipo);
    t->mittente = htons(t->mittente);
    t->destinazione = htons(t->destinazione);
}

void kpn_intestazione_da_rete(intestazione_kpn* t) {
    t->magia = ntohl(t->magia);
    t->lunghezza = ntohl(t->lunghezza);
    t->tipo = ntohl(t->tipo);
    t->mittente = ntohs(t->mittente);
    t->destinazione = ntohs(t->destinazione);
}

uint16_t kpn_leggi16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void kpn_scrivi16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

buffer_flusso_kpn::~buffer_flusso_kpn() { delete[] dati_; }

bool buffer_flusso_kpn::alloca_buffer(int dimensione_pacchetto, int pacchetti) {
    if (dati_ || dimensione_pacchetto < kpn_lunghezza_intestazione || pacchetti < 1) return false;
    dati_ = new (std::nothrow) unsigned char[static_cast<size_t>(dimensione_pacchetto) * static_cast<size_t>(pacchetti)];
    if (!dati_) return false;
    capacita_ = dimensione_pacchetto * pacchetti;
    massimo_pacchetto_ = dimensione_pacchetto;
    riempimento_ = 0;
    return true;
}

// Not a plain query: a wrong magic or an impossible length empties the buffer, since no later byte
// could repair it.
bool buffer_flusso_kpn::completo() {
    if (!dati_ || riempimento_ < kpn_lunghezza_intestazione) return false;
    if (!inizia_con_magia(dati_)) {
        riempimento_ = 0;
        return false;
    }
    const uint32_t l = leggi32(dati_ + 4);
    if (l < uint32_t(kpn_lunghezza_intestazione) || l > uint32_t(massimo_pacchetto_)) {
        riempimento_ = 0;
        return false;
    }
    const int lunghezza = static_cast<int>(l);
    if (riempimento_ < lunghezza) return false;
    // Fewer than four bytes follow, too few to test the next magic: a 100-byte packet passes with
    // 103 bytes held, but at 104 the last four must match.
    if (riempimento_ < lunghezza + 4) return true;
    if (inizia_con_magia(dati_ + lunghezza)) return true;
    // What follows a complete packet does not begin another one: the stream is out of step.
    riempimento_ = 0;
    return false;
}

// Returns 1 with a packet in uscita, 0 when none is complete yet, a negative value on failure. A
// packet already buffered is delivered without touching the socket.
int buffer_flusso_kpn::ricevi(socket_kpn* tcp, socket_kpn* udp, void* uscita, int massimo) {
    if (!dati_) return -1;
    if (!completo()) {
        int r;
        if (udp) {
            // A datagram stands alone: what is left of the previous one cannot be completed by another.
            riempimento_ = 0;
            r = kpn_ricevi_datagramma(udp, dati_, capacita_);
            if (r == 0) return 0;   // an empty datagram is no packet
        } else {
            if (riempimento_ >= capacita_) riempimento_ = 0;
            r = kpn_ricevi_blocco(tcp, dati_ + riempimento_, capacita_ - riempimento_);
            if (r == 0) return kpn_errore_chiusa;
        }
        if (r < 0) return r;
        riempimento_ += r;
        if (!completo()) {
            if (udp) riempimento_ = 0;
            return 0;
        }
    }
    auto* t = reinterpret_cast<intestazione_kpn*>(dati_);
    // Converted inside the buffer, so the copy carries host order; the move below then drops these
    // bytes.
    kpn_intestazione_da_rete(t);
    const int lunghezza = static_cast<int>(t->lunghezza);
    std::memcpy(uscita, dati_, static_cast<size_t>(lunghezza < massimo ? lunghezza : massimo));
    // With 250 bytes held and a packet of 100, the other 150 move to the front; the ranges may
    // overlap.
    std::memmove(dati_, dati_ + lunghezza, static_cast<size_t>(riempimento_ - lunghezza));
    riempimento_ -= lunghezza;
    return 1;
}

int kpn_invia_pacchetto(socket_kpn* tcp, socket_kpn* udp, pacchetto_kpn* p, int lunghezza) {
    if (!p || lunghezza < kpn_lunghezza_intestazione) return -1;
    p->magia = kpn_magia;
    p->lunghezza = static_cast<uint32_t>(lunghezza);
    kpn_intestazione_a_rete(p);
    const int r = udp ? kpn_invia_datagramma(udp, p, lunghezza, tcp) : kpn_invia_tutto(tcp, p, lunghezza);
    // The caller's packet returns to host order even after a failed send, so it can be sent again.
    kpn_intestazione_da_rete(p);
    if (r < 0) return r;
    return r == lunghezza ? 1 : kpn_errore_invio_parziale;
}
