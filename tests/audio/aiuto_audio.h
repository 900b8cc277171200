// Small fixtures of the audio tests: a fresh device (not opened), sources over arrays, mixing into vectors.
#pragma once
#include "SoundDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline std::unique_ptr<sound_device> nuovo_dispositivo()
{
    return std::make_unique<sound_device>();
}

// A source over an array, owned by the test for its scope.
struct sorgente {
    suono_campionato* s;
    sorgente(const std::vector<float>& c, int bidimensionale)
        : s(new suono_campionato(c.data(), static_cast<int>(c.size()), bidimensionale))
    {
    }
    ~sorgente() { rilascia(s); }
    sorgente(const sorgente&) = delete;
    sorgente& operator=(const sorgente&) = delete;
    suono_campionato* operator->() const { return s; }
};

// Mixes n stereo frames; returns left and right interleaved.
inline std::vector<int16_t> mixa_frame(sound_device& d, int n)
{
    std::vector<int16_t> b(static_cast<size_t>(n) * 2, 0x5555);
    d.mixa(b.data(), n * 4);
    return b;
}

inline std::vector<float> costante(int n, float v)
{
    return std::vector<float>(static_cast<size_t>(n), v);
}

// The int16 the mixer writes for a limited value v (v x 32768 + 0.5, truncated).
inline int atteso(float v)
{
    return static_cast<int>(v * 32768.0f + 0.5f);
}
