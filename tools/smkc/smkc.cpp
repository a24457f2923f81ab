// smkc: draws the demo's intro and outro videos and their soundtracks and writes them as
// Smacker files.
//   smkc <video folder>
// Writes intro.smk and outro.smk: 640 x 240 (shown on every other line), 15 frames a second.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/lib/smkwrite.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 240;
constexpr int32_t kRate = -6667;  // 66.67 ms a frame
constexpr uint32_t kSoundRate = 22050;
constexpr double kPi = 3.14159265358979;

struct Look {
    uint8_t sky[3], ground[3], ball[3];
    double tone;  // Hz of the tune's first note
    int frames;
};

// Sixteen colours: eight shades from the sky to the ground, then the ball's eight.
void MakePalette(const Look& look, SmkMovie* m) {
    for (int i = 0; i < 8; i++)
        for (int c = 0; c < 3; c++) {
            m->palette[3 * i + c] = (uint8_t)(look.sky[c] + (look.ground[c] - look.sky[c]) * i / 7);
            m->palette[3 * (8 + i) + c] = (uint8_t)(look.ball[c] * (4 + i) / 11);
        }
}

std::vector<uint8_t> DrawFrame(const Look& look, int n) {
    std::vector<uint8_t> f(kWidth * kHeight);
    double t = (double)n / look.frames;
    double bx = 80 + t * (kWidth - 160), by = 150 - 100 * fabs(sin(t * 3 * kPi));
    for (uint32_t y = 0; y < kHeight; y++)
        for (uint32_t x = 0; x < kWidth; x++) {
            // Bands that drift sideways behind a bouncing ball.
            int band = ((int)y + (int)(8 * sin((x + 4.0 * n) / 40.0))) * 8 / (int)kHeight;
            uint8_t c = (uint8_t)(band < 0 ? 0 : band > 7 ? 7 : band);
            double dx = x - bx, dy = (y - by) * 2.0, d = sqrt(dx * dx + dy * dy);
            if (d < 40) c = (uint8_t)(8 + (int)(7 * (1.0 - d / 40)));
            f[y * kWidth + x] = c;
        }
    return f;
}

// A short rising tune, a note a second half, softly enveloped.
std::vector<int16_t> Tune(const Look& look) {
    size_t frames = (size_t)(look.frames * 6667ull * kSoundRate / 100000);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        double s = (double)i / kSoundRate;
        int note = (int)(s * 2);
        double f = look.tone * pow(2.0, (note % 4) * 4 / 12.0);
        double env = 1.0 - fmod(s * 2, 1.0);
        double v = sin(2 * kPi * f * s) * env * 9000;
        pcm[2 * i] = (int16_t)v;
        pcm[2 * i + 1] = (int16_t)(v * 0.8);
    }
    return pcm;
}

bool Make(const std::string& path, const Look& look) {
    SmkMovie m;
    m.width = kWidth, m.height = kHeight, m.frameRate = kRate;
    MakePalette(look, &m);
    for (int n = 0; n < look.frames; n++) m.frames.push_back(DrawFrame(look, n));
    m.audioRate = kSoundRate;
    m.audioChannels = 2;
    m.audio = Tune(look);
    std::string error;
    if (!WriteSmk(path.c_str(), m, &error)) {
        fprintf(stderr, "smkc: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: smkc <video folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    const Look intro = {{40, 90, 200}, {20, 140, 60}, {255, 220, 80}, 330.0, 45};
    const Look outro = {{200, 80, 40}, {60, 20, 80}, {120, 240, 255}, 262.0, 45};
    bool ok = Make(dir + "/intro.smk", intro) && Make(dir + "/outro.smk", outro);
    return ok ? 0 : 1;
}
