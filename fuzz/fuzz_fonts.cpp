// Fuzzes a font's glyph pictures: the input replaces one glyph of the developer font (the
// first byte picks which) and the font is loaded in the device or a software mode.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "fuzz/fuzz_support.h"
#include "render/display.h"
#include "render/fonts.h"
#include "render/tuvo.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<std::string> glyphs;
    if (glyphs.empty()) {
        fs::path from = fs::path(BRISKO_DEMO_DIR) / "data/fonts/FixedSys";
        fs::path to = fs::path(FuzzInstall()) / "data/fonts/FixedSys";
        fs::create_directories(to);
        for (const auto& e : fs::directory_iterator(from)) {
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
            glyphs.push_back(e.path().filename().string());
        }
        if (glyphs.empty()) abort();
        std::sort(glyphs.begin(), glyphs.end());  // the seeds pick glyphs in this order
    }
    if (size < 1) return 0;
    TUVO_Init();
    // A glyph of the software modes is read in a software mode, the others in the device mode.
    std::string glyph = glyphs[data[0] % glyphs.size()];
    bool sw = glyph.size() > 3 && glyph.compare(glyph.size() - 3, 3, ".sw") == 0;
    gRenderMode = sw ? 1 : 0;
    if (InitDisplay(2) != nullptr) return 0;
    std::vector<uint8_t> saved;
    {
        std::string p = FuzzInstall() + "/data/fonts/FixedSys/" + glyph;
        FILE* f = fopen(p.c_str(), "rb");
        if (f) {
            uint8_t buf[4096];
            for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) saved.insert(saved.end(), buf, buf + n);
            fclose(f);
        }
    }
    FuzzWrite("data/fonts/FixedSys/" + glyph, data + 1, size - 1);
    LoadFont(gFontFixedSys);
    FreeFonts();
    FuzzWrite("data/fonts/FixedSys/" + glyph, saved.data(), saved.size());
    ReleaseDisplay();
    gRenderMode = 0;
    gScreenBpp = 16;
    return 0;
}
