// Fuzzes music files through the CD layer: the input is track 2 of the disc, opened and played.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/cdaudio.h"
#include "platform/dsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The sound output stays open for the whole run: opening it for every input costs a tenth
    // of a second of the driver's start-up.
    static const bool outputHeld = (DSOutputAddRef(), true);
    (void)outputHeld;
    static const char* const kKinds[] = {"wav", "ogg", "flac", "mp3"};
    std::string name = std::string("music/track02.") + kKinds[data[0] & 3];
    FuzzWrite(name, data + 1, size - 1);
    std::string folder = FuzzInstall() + "/music/";
    uint32_t device = 0, count = 0;
    if (MciOpenCdAudio(folder.c_str(), &device) == 0) {
        if (MciStatusTrackCount(device, &count) == 0 && count >= 2) MciPlay(device, 2, 0, 0);
        MciStop(device);
        MciClose(device);
    }
    std::remove((FuzzInstall() + "/" + name).c_str());
    return 0;
}
