// A scripted HTTP server on 127.0.0.1 for one connection: records the request bytes, then serves the
// reply in pieces with delays, optionally stalls (bounded) and closes. Every wait is bounded.
#pragma once
#include "AiutoRete.h"

#include <mutex>

namespace aiuto_rete {

struct pezzo_risposta {
    std::string byte;
    int ritardo_ms = 0;   // before this piece
};

class server_http_finto {
public:
    explicit server_http_finto(std::vector<pezzo_risposta> risposta, int stallo_ms = 0)
        : risposta_(std::move(risposta)), stallo_ms_(stallo_ms) {
        ascolto_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = peer_grezzo::indirizzo(0);
        bind(ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t l = sizeof a;
        getsockname(ascolto_, reinterpret_cast<sockaddr*>(&a), &l);
        porta_ = ntohs(a.sin_port);
        listen(ascolto_, 4);
        thread_ = std::thread([this] { servi(); });
    }
    // Serves a whole body after a 200 header, in pieces of `pezzo` bytes (0: at once).
    static std::vector<pezzo_risposta> corpo(const std::string& corpo, size_t pezzo = 0, int ritardo_ms = 0) {
        std::vector<pezzo_risposta> v = {{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n", 0}};
        if (pezzo == 0) {
            v.push_back({corpo, 0});
        } else {
            for (size_t i = 0; i < corpo.size(); i += pezzo) v.push_back({corpo.substr(i, pezzo), ritardo_ms});
        }
        return v;
    }
    ~server_http_finto() {
        if (thread_.joinable()) thread_.join();
        close(ascolto_);
    }
    int porta() const { return porta_; }
    // Waits for the script to finish; the request bytes received.
    std::string richiesta() {
        if (thread_.joinable()) thread_.join();
        return richiesta_;
    }
    bool connesso() {
        if (thread_.joinable()) thread_.join();
        return connesso_;
    }

private:
    void servi() {
        pollfd f{ascolto_, POLLIN, 0};
        if (poll(&f, 1, 300) <= 0) return;   // nobody came
        int c = accept(ascolto_, nullptr, nullptr);
        connesso_ = true;
        leggi_richiesta(c);
        for (const auto& p : risposta_) {
            if (p.ritardo_ms) std::this_thread::sleep_for(std::chrono::milliseconds(p.ritardo_ms));
            if (send(c, p.byte.data(), p.byte.size(), MSG_NOSIGNAL) < 0) break;   // the client has gone
        }
        if (stallo_ms_) {
            pollfd g{c, POLLIN, 0};
            poll(&g, 1, stallo_ms_);
        }
        close(c);
    }
    // The header up to the blank line, then Content-Length bytes of body, within one second.
    void leggi_richiesta(int c) {
        const auto inizio = orologio::now();
        size_t attesi = std::string::npos;
        while (ms_da(inizio) < 1000) {
            if (attesi == std::string::npos) {
                const size_t fine = richiesta_.find("\r\n\r\n");
                if (fine != std::string::npos) {
                    const size_t cl = richiesta_.find("Content-Length: ");
                    attesi = fine + 4 + (cl != std::string::npos && cl < fine ? std::stoul(richiesta_.substr(cl + 16)) : 0);
                }
            }
            if (attesi != std::string::npos && richiesta_.size() >= attesi) return;
            pollfd g{c, POLLIN, 0};
            if (poll(&g, 1, 20) <= 0) continue;
            char b[2048];
            const ssize_t r = recv(c, b, sizeof b, 0);
            if (r <= 0) return;
            richiesta_.append(b, static_cast<size_t>(r));
        }
    }

    std::vector<pezzo_risposta> risposta_;
    int stallo_ms_;
    int ascolto_ = -1;
    int porta_ = 0;
    std::string richiesta_;
    bool connesso_ = false;
    std::thread thread_;
};

} // namespace aiuto_rete
