// A fake peer for the network targets: a TCP server on 127.0.0.1 that, for each connection in turn,
// reads the request, sends the reply it was given and resets the connection (the peer reads the reply,
// then finds the connection closed). Nothing it closes waits in TIME_WAIT, so thousands of inputs leave
// no ports taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace fuzz {

class server_finto {
public:
    // byte_richiesta > 0: the request is that many bytes; 0: it ends with a blank line ("\r\n\r\n").
    server_finto(std::vector<uint8_t> risposta, size_t byte_richiesta);
    ~server_finto();   // wakes the server if nobody connected, and waits for it
    server_finto(const server_finto&) = delete;
    server_finto& operator=(const server_finto&) = delete;

    int porta() const { return porta_; }   // 0 when the server could not start

private:
    void servi();
    void rispondi(int descrittore);

    std::vector<uint8_t> risposta_;
    size_t byte_richiesta_;
    int ascolto_ = -1;
    int porta_ = 0;
    std::thread thread_;
};

// A host's welcome to a joining client (it becomes player 2), then the input: once the client has read
// the welcome the rest is already waiting in its socket.
std::vector<uint8_t> benvenuto_poi(const uint8_t* dati, size_t dimensione);

// Closes a socket with a reset (linger 0).
void chiudi_senza_attesa(int descrittore);

}  // namespace fuzz
