// Short tones for the program folder, offered by the lock and unlock sound
// pickers: a falling two-note chime for locking, a rising one for unlocking.
#include "tools/themegen/theme.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 22050;

// Adds a bell-like note: a quick attack and an exponential fade, with a
// touch of the octave above.
void AddNote(std::vector<double>& out, double start, double frequency, double length, double level)
{
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(length * kRate);
    if (out.size() < static_cast<size_t>(first + count)) out.resize(first + count, 0.0);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        const double fade = std::exp(-t * 9.0) * (1.0 - static_cast<double>(i) / count);
        const double wave = std::sin(2 * M_PI * frequency * t) + 0.25 * std::sin(4 * M_PI * frequency * t);
        out[first + i] += level * attack * fade * wave;
    }
}

std::vector<int16_t> ToSamples(const std::vector<double>& signal)
{
    std::vector<int16_t> samples(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(signal[i], -1.0, 1.0) * 32000));
    return samples;
}

}  // namespace

void WriteTones(Theme& theme)
{
    std::vector<double> lock;
    AddNote(lock, 0.0, 1318.5, 0.22, 0.45);
    AddNote(lock, 0.09, 880.0, 0.30, 0.45);
    SaveWav(theme, "_program/Lock.wav", ToSamples(lock), kRate);
    std::vector<double> unlock;
    AddNote(unlock, 0.0, 880.0, 0.20, 0.45);
    AddNote(unlock, 0.08, 1318.5, 0.32, 0.45);
    SaveWav(theme, "_program/Unlock.wav", ToSamples(unlock), kRate);
}
