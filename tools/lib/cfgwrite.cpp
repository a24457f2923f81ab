// The default options and key bindings, encoded field by field and written to disk.
#include "tools/lib/cfgwrite.h"

#include "core/bytes.h"

#include <cstdio>
#include <cstring>

#include "platform/plat_keys.h"

namespace {

// Builds the default settings and turns them into a fixed byte layout for the disk.
// WriteConfigFile calls EncodeConfig, which places each field by hand, so the file does not depend
// on struct padding or host byte order.
void Bind(KeyBinding* b, const char* name, uint8_t key) {
    // Cleared first because EncodeConfig copies the whole name array, including the bytes after
    // its end.
    memset(b, 0, sizeof *b);
    snprintf(b->name, sizeof b->name, "%s", name);
    b->key = key;
}
}  // namespace

ConfigValues DefaultConfigValues() {
    // Starts all zero, so options not set below are off.
    ConfigValues v{};
    v.options[0] = 1;  // alpha textures
    v.options[2] = 1;  // textures in their own 16-bit formats, so alpha textures keep their alpha
    Bind(&v.bindings[kBindStickLeft], "LEFT", VK_LEFT);
    Bind(&v.bindings[kBindStickRight], "RIGHT", VK_RIGHT);
    Bind(&v.bindings[kBindStickUp], "UP", VK_UP);
    Bind(&v.bindings[kBindStickDown], "DOWN", VK_DOWN);
    Bind(&v.bindings[kBindA], "JUMP", VK_SPACE);
    Bind(&v.bindings[kBindB], "BALL", 'X');
    Bind(&v.bindings[kBindR], "ROLL", 'C');
    Bind(&v.bindings[kBindZ], "CROUCH", 'Z');
    Bind(&v.bindings[kBindCUp], "CAMERA IN", 'W');
    Bind(&v.bindings[kBindCDown], "CAMERA OUT", 'S');
    Bind(&v.bindings[kBindCLeft], "CAMERA LEFT", 'A');
    Bind(&v.bindings[kBindCRight], "CAMERA RIGHT", 'D');
    return v;
}

std::vector<uint8_t> EncodeConfig(const ConfigValues& v) {
    // Threads sit at 0, options at 4 to 19, the render mode at 20, the language at 24 and the
    // bindings from 26.
    std::vector<uint8_t> out(kConfigBytes, 0);
    SetLE32(&out[0], v.bandThreads);
    for (int i = 0; i < 4; i++) SetLE32(&out[4 + 4 * i], v.options[i]);
    SetLE32(&out[20], v.renderMode);
    out[24] = (uint8_t)v.language;
    out[25] = (uint8_t)((uint16_t)v.language >> 8);
    for (int i = 0; i < kKeyBindings; i++) {
        uint8_t* r = &out[26 + kConfigBindingBytes * i];
        r[0] = v.bindings[i].key;
        r[1] = v.bindings[i].isJoystick;
        memcpy(r + 2, v.bindings[i].name, sizeof v.bindings[i].name);
    }
    return out;
}

bool WriteConfigFile(const char* hostPath, const ConfigValues& v) {
    std::vector<uint8_t> bytes = EncodeConfig(v);
    FILE* f = fopen(hostPath, "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered bytes, so its failure counts too; it stands first so that the file
    // is closed after a short write.
    ok = fclose(f) == 0 && ok;
    return ok;
}
