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
