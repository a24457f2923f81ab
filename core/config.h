// "Brisko.cfg": four display options, the render mode, the language and the twelve key
// bindings; 242 bytes, little-endian, read once before the display comes up. Its first word, which
// the game leaves unused, holds our device's drawing threads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/keyboard.h"
#include "core/gamestate.h"

constexpr size_t kConfigBytes = 242;
constexpr size_t kConfigBindingBytes = 18;  // key, is joystick, name[16]
constexpr int kLanguages = 7;

extern int16_t gLanguage;     // 0 English .. 6 Swedish
extern uint8_t gAlphaTextures;
extern uint8_t gBilinearFilter;
extern uint8_t gTexture1555;
extern uint8_t gTextureBlitUpload;
extern uint8_t gTextureStaging;  // set once the file has been read

struct ConfigValues {
    uint32_t bandThreads;  // 0: the machine's hardware threads less one, at most 8
    uint32_t options[4];
    uint32_t renderMode;
    int16_t language;
    KeyBinding bindings[kKeyBindings];
};

// Decodes a whole file; false (logged) when it is the wrong size or holds a bad field.
bool ParseConfig(const uint8_t* bytes, size_t size, ConfigValues* out);
// Reads the file into the configuration words; false (logged) when none was read.
bool LoadConfig();
// Run once the bindings are read (the hint texts' button pictures follow them); start-up installs it.
extern void (*gBindingsReadHook)();
