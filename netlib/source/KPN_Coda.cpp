/*
 * Keeps the bytes a TCP socket has not taken, in order, in one linear buffer: riempimento_ bytes
 * from inizio_ on. Sending moves inizio_ forward, and the rest is shifted to the front only when
 * the tail is too short. invia tries the socket at once, accoda normally just stores, and svuota
 * drains what either left. Each notes when progress was made, which ferma measures against.
 */
#include "KPN_Interno.h"

#include <chrono>
#include <cstring>

int64_t kpn_adesso_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

coda_uscita_kpn::~coda_uscita_kpn() { delete[] dati_; }

bool coda_uscita_kpn::alloca(int capacita) {
    if (dati_ || capacita <= 0) return false;
    dati_ = new (std::nothrow) unsigned char[static_cast<size_t>(capacita)];
    if (!dati_) return false;
    capacita_ = capacita;
    return true;
}

int coda_uscita_kpn::svuota(socket_kpn* s, int64_t adesso_ms) {
    // An empty queue counts as progress, so idle time is not held against the peer.
    if (riempimento_ == 0) {
        progresso_ms_ = adesso_ms;
        return 0;
    }
    const int r = kpn_invia_senza_attesa(s, dati_ + inizio_, riempimento_);
    if (r < 0) return r;
    // When the socket takes nothing the time stays, and ferma turns true in the end.
    if (r > 0) {
        inizio_ += r;
        riempimento_ -= r;
        progresso_ms_ = adesso_ms;
    }
    if (riempimento_ == 0) inizio_ = 0;
    return 0;
}

int coda_uscita_kpn::invia(socket_kpn* s, pacchetto_kpn* p, int lunghezza, int64_t adesso_ms) {
    if (!dati_ || !p || lunghezza < kpn_lunghezza_intestazione || lunghezza > capacita_) return -1;
    if (riempimento_ > 0) {
        // Older bytes go first, or the new packet would overtake them in the stream.
        const int r = svuota(s, adesso_ms);
        if (r < 0) return r;
    }
    // Room for the whole packet first: a packet the peer got only in part would break its stream.
    if (riempimento_ > 0 && capacita_ - riempimento_ < lunghezza) return kpn_errore_invio_parziale;

    p->magia = kpn_magia;
    p->lunghezza = static_cast<uint32_t>(lunghezza);
    kpn_intestazione_a_rete(p);
    const unsigned char* byte = reinterpret_cast<const unsigned char*>(p);
    int inviati = 0;
    if (riempimento_ == 0) {
        inviati = kpn_invia_senza_attesa(s, byte, lunghezza);
        if (inviati < 0) {
            kpn_intestazione_da_rete(p);
            return inviati;
        }
        progresso_ms_ = adesso_ms;
    }
    if (inviati < lunghezza) {
        // Enough room in total, but perhaps not behind the data: with capacity 100, start 60 and
        // 30 waiting, 20 more bytes find only 10 at the end, so the 30 move to the front.
        if (capacita_ - inizio_ - riempimento_ < lunghezza - inviati) {
            std::memmove(dati_, dati_ + inizio_, static_cast<size_t>(riempimento_));
            inizio_ = 0;
        }
        std::memcpy(dati_ + inizio_ + riempimento_, byte + inviati, static_cast<size_t>(lunghezza - inviati));
        riempimento_ += lunghezza - inviati;
    }
    kpn_intestazione_da_rete(p);
    return 1;
}

int coda_uscita_kpn::accoda(socket_kpn* s, pacchetto_kpn* p, int lunghezza, int64_t adesso_ms) {
    if (!dati_ || !p || lunghezza < kpn_lunghezza_intestazione || lunghezza > capacita_) return -1;
    if (capacita_ - riempimento_ < lunghezza) {
        const int r = svuota(s, adesso_ms);
        if (r < 0) return r;
        if (capacita_ - riempimento_ < lunghezza) return kpn_errore_invio_parziale;
    }
    if (riempimento_ == 0) {
        inizio_ = 0;
        // The wait starts now; an older time could make ferma true before the socket was offered
        // anything.
        progresso_ms_ = adesso_ms;
    } else if (capacita_ - inizio_ - riempimento_ < lunghezza) {
        std::memmove(dati_, dati_ + inizio_, static_cast<size_t>(riempimento_));
        inizio_ = 0;
    }
    p->magia = kpn_magia;
    p->lunghezza = static_cast<uint32_t>(lunghezza);
    kpn_intestazione_a_rete(p);
    std::memcpy(dati_ + inizio_ + riempimento_, p, static_cast<size_t>(lunghezza));
    kpn_intestazione_da_rete(p);
    riempimento_ += lunghezza;
    return 1;
}
