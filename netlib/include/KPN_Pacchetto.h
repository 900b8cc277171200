// Wire format of the KPN library and the stream buffer that cuts received bytes back into packets.
//
// Every packet, on TCP and UDP alike, starts with a 16-byte header whose fields are big-endian on the
// wire. Inside the program a header is held in host order and converted only while it is being sent or
// right after it is received.
#pragma once
#include "KPN_Socket.h"

#include <cstdint>

// The four bytes "KPN0", first character in the high byte.
constexpr uint32_t kpn_magia = 0x4B504E30u;
constexpr int kpn_lunghezza_intestazione = 16;

// Type bits.
constexpr uint32_t kpn_bit_controllo = 0x80000000u;
constexpr uint32_t kpn_bit_filtrato = 0x20000000u;
constexpr uint32_t kpn_bit_affidabile = 0x10000000u;
constexpr uint32_t kpn_maschera_tipo = 0x0FFFFFFFu;   // the application type

constexpr uint16_t kpn_id_server = 0xFFFF;   // sender of the server; destination "the server"
constexpr uint16_t kpn_a_tutti = 0;          // destination "every player"

// Control packets.
constexpr uint32_t kpn_saluto = 0x90000001u;
constexpr uint32_t kpn_benvenuto = 0x90000002u;
constexpr uint32_t kpn_rifiuto = 0x90000003u;
constexpr uint32_t kpn_ingresso = 0x90000004u;
constexpr uint32_t kpn_uscita = 0x90000005u;

constexpr int kpn_lunghezza_saluto = 84;     // reserved word at 16, name at 20, password at 52
constexpr int kpn_lunghezza_ingresso = 52;   // name at 16, player id (16-bit) at 48
constexpr int kpn_lunghezza_uscita = 20;     // player id (16-bit) at 16
constexpr int kpn_lunghezza_nome = 32;       // name and password fields, NUL-terminated within 31

struct intestazione_kpn {
    uint32_t magia;
    uint32_t lunghezza;      // whole packet in bytes, header included
    uint32_t tipo;
    uint16_t mittente;       // player id; 0xFFFF the server
    uint16_t destinazione;   // 0 every player, 0xFFFF the server, otherwise a player id
};
static_assert(sizeof(intestazione_kpn) == kpn_lunghezza_intestazione, "the header is 16 bytes on the wire");

// A packet is a header followed by at most (packet size - 16) bytes of payload, in a buffer of the packet
// size. pacchetto_kpn names the header at its start.
using pacchetto_kpn = intestazione_kpn;

inline unsigned char* kpn_corpo(pacchetto_kpn* p) { return reinterpret_cast<unsigned char*>(p) + kpn_lunghezza_intestazione; }
inline const unsigned char* kpn_corpo(const pacchetto_kpn* p) {
    return reinterpret_cast<const unsigned char*>(p) + kpn_lunghezza_intestazione;
}

// A zeroed, 4-byte aligned packet buffer of the given size; free it with kpn_libera_pacchetto. Null on
// failure.
pacchetto_kpn* kpn_alloca_pacchetto(int dimensione);
void kpn_libera_pacchetto(pacchetto_kpn* p);

void kpn_intestazione_a_rete(intestazione_kpn* t);
void kpn_intestazione_da_rete(intestazione_kpn* t);

uint16_t kpn_leggi16(const unsigned char* p);
void kpn_scrivi16(unsigned char* p, uint16_t v);

// Byte buffer of one TCP connection or one UDP socket. A packet is at most the packet size long; a TCP
// buffer may hold several packets so that one receive takes what a fast peer has sent since the last one.
class buffer_flusso_kpn {
public:
    buffer_flusso_kpn() = default;
    ~buffer_flusso_kpn();
    buffer_flusso_kpn(const buffer_flusso_kpn&) = delete;
    buffer_flusso_kpn& operator=(const buffer_flusso_kpn&) = delete;

    // Room for `pacchetti` packets of at most dimensione_pacchetto bytes. False when a buffer exists
    // already or the allocation fails. (Not named alloca: the C library defines that as a macro.)
    bool alloca_buffer(int dimensione_pacchetto, int pacchetti = 1);
    bool allocato() const { return dati_ != nullptr; }
    // Whether a complete packet starts at the beginning; discards the content that cannot begin one.
    bool completo();
    // 1 with one packet copied to uscita (header in host order), 0 when none is complete yet,
    // kpn_errore_chiusa when the peer closed, a negative socket error, or -1 without a buffer.
    // With a UDP socket every datagram is framed alone.
    int ricevi(socket_kpn* tcp, socket_kpn* udp, void* uscita, int massimo);
    void svuota() { riempimento_ = 0; }
    int riempimento() const { return riempimento_; }

private:
    unsigned char* dati_ = nullptr;
    int capacita_ = 0;          // bytes of dati_
    int massimo_pacchetto_ = 0; // longest packet accepted: the packet size
    int riempimento_ = 0;
};

// Packets one receive of a TCP connection can take at once.
constexpr int kpn_pacchetti_per_lettura = 16;

// Sends one packet whose header is in host order; writes its magic and length first and gives the header
// back in host order. 1 when every byte went out, kpn_errore_invio_parziale when fewer did, a negative
// socket error otherwise. Without a UDP socket it goes over TCP, with one as a datagram to the TCP peer.
int kpn_invia_pacchetto(socket_kpn* tcp, socket_kpn* udp, pacchetto_kpn* p, int lunghezza);
