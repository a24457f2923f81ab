// sfxgen: synthesises a sound of our own for every named sample and short music tracks.
//   sfxgen <sound source folder> <music folder>
// Writes one WAV per sample name and manifest.txt into the first folder, and trackNN.wav
// (tracks 2 to 34) into the second.
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "core/namehash.h"
#include "tools/lib/sfxlib_writer.h"

namespace {

// Turns each sample name into a sound fixed by the name's hash, so the same names give the same
// audio on every run. main walks the sample table and sends each new name through Effect, which
// returns floating-point samples, and Pcm16, which makes bytes of them. Track skips that second
// step and builds its 8-bit bytes directly. A WAV that fails to write does not stop the others;
// the failure is carried in one flag to the exit code.
constexpr uint32_t kRate = 11025;
constexpr double kPi = 3.14159265358979;

struct Noise {
    uint32_t s;
    // A linear congruential step that relies on 32-bit wraparound. The top 24 bits run from 0 to
    // 16777215, so dividing by 8388608 and taking off 1 gives a value from -1 up to just below 1.
    double Next() {
        s = s * 1664525u + 1013904223u;
        return (double)(s >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<uint8_t> Pcm16(const std::vector<double>& v) {
    std::vector<uint8_t> out;
    for (double x : v) {
        // Full scale is 24000 rather than 32767, which leaves headroom: 0.5 becomes 12000. The
        // clamp keeps an input beyond about 1.36 from wrapping to the opposite sign.
        int s = (int)lrint(x * 24000.0);
        s = s > 32767 ? 32767 : s < -32768 ? -32768 : s;
        // Low byte first, the order WAV uses for 16-bit samples.
        out.push_back((uint8_t)s);
        out.push_back((uint8_t)(s >> 8));
    }
    return out;
}

// Each name gets its own pitch, length and colour from its hash; loops hold steady so
// they join without a click, one-shots fall away.
std::vector<double> Effect(const std::string& name, bool loop, bool jingle) {
    uint32_t h = NameHash(name.c_str());
    Noise noise{h | 1};
    // One of 36 semitones from 110 Hz up, so three octaves: a remainder of 12 gives 220 Hz.
    double base = 110.0 * pow(2.0, (h % 36) / 12.0);
    // One-shots last from 0.12 to 0.36 seconds. A row that is both jingle and loop takes the
    // jingle length.
    double seconds = jingle ? 1.6 : loop ? 0.5 : 0.12 + (h >> 8) % 25 / 100.0;
    double noisy = ((h >> 16) % 4) / 5.0;
    size_t n = (size_t)(seconds * kRate);
    // At 110 Hz half a second holds 55 cycles, which makes 5512 samples after the fraction is
    // dropped.
    if (loop) n = (size_t)(lrint(base * seconds) * kRate / base);  // whole cycles
    std::vector<double> v(n);
    static const int kTune[5] = {0, 4, 7, 12, 7};
    for (size_t i = 0; i < n; i++) {
        double t = (double)i / kRate;
        double f = base, env = 1.0;
        if (jingle) {
            // Five equal notes of 0.32 seconds. Rounding a looped jingle to whole cycles can carry
            // t past the nominal length, and the cap on step then keeps the index inside kTune.
            int step = (int)(t / seconds * 5);
            f = base * pow(2.0, kTune[step > 4 ? 4 : step] / 12.0) * ((h & 1) ? 1.0 : 0.75);
            env = 1.0 - fmod(t, seconds / 5) / (seconds / 5) * 0.7;
        } else if (!loop) {
            env = exp(-4.0 * t / seconds);
            // The phase is f times t while f itself moves, so the pitch heard shifts twice as far
            // as the factor suggests: it ends near 0.2 or 1.6 times base.
            f = base * (1.0 + ((h >> 4) & 1 ? -0.4 : 0.3) * t / seconds);
        }
        double tone = sin(2 * kPi * f * t) * 0.6 + sin(4 * kPi * f * t) * 0.2;
        v[i] = env * (tone * (1.0 - noisy) + noise.Next() * noisy) * 0.8;
    }
    return v;
}

// A little tune per track: a bass line and a melody over four bars.
std::vector<uint8_t> Track(int track) {
    uint32_t h = NameHash(("track" + std::to_string(track)).c_str());
    constexpr double kSeconds = 3.0;
    size_t n = (size_t)(kSeconds * kRate);
    std::vector<uint8_t> out(n);
    static const int kScale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    double root = 196.0 * pow(2.0, (h % 7) / 12.0);
    for (size_t i = 0; i < n; i++) {
        double t = (double)i / kRate;
        int beat = (int)(t * 4);
        // Each beat takes three hash bits as an index into the scale. Beats 8 to 11 reuse the bits
        // of beats 0 to 3.
        int degree = kScale[(h >> (beat % 8 * 3)) & 7];
        double beatT = fmod(t, 0.25);
        double melody = sin(2 * kPi * root * pow(2.0, degree / 12.0) * t) * exp(-6 * beatT);
        double bass = sin(2 * kPi * root / 2 * pow(2.0, kScale[(beat / 4) % 4 * 2] / 12.0) * t);
        double x = 0.45 * melody + 0.3 * bass;
        // Fades the last 0.2 seconds down towards silence so the track does not stop abruptly.
        if (t > kSeconds - 0.2) x *= (kSeconds - t) / 0.2;
        // 8-bit WAV samples are unsigned with silence at 128. x stays within 0.75 either way, so
        // the result lies between 53 and 203 and cannot wrap.
        out[i] = (uint8_t)lrint(128 + x * 100);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: sfxgen <sound source folder> <music folder>\n");
        return 2;
    }
    std::string src = std::string(argv[1]) + "/", music = std::string(argv[2]) + "/";
    FILE* manifest = fopen((src + "manifest.txt").c_str(), "w");
    if (!manifest) {
        fprintf(stderr, "sfxgen: cannot write %smanifest.txt\n", src.c_str());
        return 1;
    }
    fprintf(manifest, "# made by sfxgen: one synthesised sound per sample name\n");
    std::set<std::string> done;
    bool ok = true;
    for (int row = 0; row < kSampleCount; row++) {
        std::string name = SampleNameTable[row].name;
        // A repeated name is written once, and its first row decides whether it loops or is a
        // jingle.
        if (name.empty() || !done.insert(name).second) continue;
        bool jingle = row >= 343;
        std::vector<uint8_t> data = Pcm16(Effect(name, SampleNameTable[row].loop, jingle));
        // WriteWav stands before ok so that an earlier failure does not short-circuit the
        // remaining writes.
        ok = WriteWav((src + name).c_str(), PcmFormat(kRate, 1, 16), data) && ok;
        fprintf(manifest, "%s %s\n", name.c_str(), name.c_str());
    }
    // Buffered text may reach the disk only on closing, so a full disk can first show up here.
    ok = fclose(manifest) == 0 && ok;
    for (int track = 2; track <= 34; track++) {
        char file[32];
        snprintf(file, sizeof file, "track%02d.wav", track);
        ok = WriteWav((music + file).c_str(), PcmFormat(kRate, 1, 8), Track(track)) && ok;
    }
    if (!ok) fprintf(stderr, "sfxgen: a file could not be written\n");
    return ok ? 0 : 1;
}
