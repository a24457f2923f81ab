// Parsing the 242 bytes into the options, render mode, language and bindings, and loading the file.
#include "core/config.h"

#include "core/bytes.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/install.h"
#include "platform/d3d.h"
#include "platform/plat_path.h"

int16_t gLanguage = 0;
uint8_t gAlphaTextures = 1;
uint8_t gBilinearFilter = 0;
uint8_t gTexture1555 = 0;
uint8_t gTextureBlitUpload = 0;
uint8_t gTextureStaging = 0;

bool ParseConfig(const uint8_t* b, size_t size, ConfigValues* out) {
    if (size != kConfigBytes) {
        DebugPrintf("config file is %u bytes, not %u! using defaults\n", (unsigned)size, (unsigned)kConfigBytes);
        return false;
    }
    ConfigValues v;
    v.bandThreads = GetLE32(b);
    for (int i = 0; i < 4; i++) v.options[i] = GetLE32(b + 4 + 4 * i);
    v.renderMode = GetLE32(b + 20);
    v.language = (int16_t)(b[24] | b[25] << 8);
    if (v.language < 0 || v.language >= kLanguages) {
        DebugPrintf("config file holds language %d! using defaults\n", v.language);
        return false;
    }
    if ((v.renderMode & 0xFF) > 3) {
        DebugPrintf("config file holds render mode %u! using defaults\n", (unsigned)(v.renderMode & 0xFF));
        return false;
    }
    for (int i = 0; i < kKeyBindings; i++) {
        const uint8_t* r = b + 26 + kConfigBindingBytes * i;
        KeyBinding& k = v.bindings[i];
        k.key = r[0];
        k.isJoystick = r[1];
        // All 16 bytes may be letters: the name is kept as stored, without a terminator.
        memcpy(k.name, r + 2, sizeof k.name);
    }
    *out = v;
    return true;
}

void (*gBindingsReadHook)() = nullptr;

bool LoadConfig() {
    char path[300];
    snprintf(path, sizeof path, "%s%s", gInstallDir, "Brisko.cfg");
    FILE* f = PlatFopen(path, "rb");
    if (!f) {
        DebugPrintf("couldn't open config file! using defaults\n");
        return false;
    }
    DebugPrintf("found config file, loading values\n");
    // The whole file's length goes into the size check, not just what fits the buffer.
    uint8_t bytes[kConfigBytes];
    size_t got = fread(bytes, 1, sizeof bytes, f);
    long size = (long)got;
    if (got == sizeof bytes && fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    fclose(f);
    ConfigValues v;
    if (!ParseConfig(bytes, size < 0 ? got : (size_t)size, &v)) return false;

    gRenderMode = v.renderMode;
    gLanguage = v.language;
    memcpy(gKeyBindings, v.bindings, sizeof gKeyBindings);
    gAlphaTextures = (uint8_t)v.options[0];
    gBilinearFilter = (uint8_t)v.options[1];
    gTexture1555 = (uint8_t)v.options[2];
    gTextureBlitUpload = (uint8_t)v.options[3];
    gTextureStaging = 1;
    // A count the device cannot use keeps the machine's own, not the whole file refused.
    if (v.bandThreads > (uint32_t)kD3DMaxBandThreads)
        DebugPrintf("config file asks for %u drawing threads! using %d\n", (unsigned)v.bandThreads, gD3DBandThreads);
    else if (v.bandThreads)
        gD3DBandThreads = (int)v.bandThreads;
    if (gBindingsReadHook) gBindingsReadHook();
    return true;
}
