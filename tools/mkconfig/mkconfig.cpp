// mkconfig <path> [render mode]: writes a default "Brisko.cfg", in the given render mode (0 the
// 3D device, 1 to 3 the software modes).
#include <cstdio>
#include <cstdlib>

#include "tools/lib/cfgwrite.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: mkconfig <Brisko.cfg> [render mode 0-3]\n");
        return 2;
    }
    ConfigValues values = DefaultConfigValues();
    if (argc == 3) {
        char* end = nullptr;
        unsigned long mode = strtoul(argv[2], &end, 10);
        if (!end || *end || mode > 3) {
            fprintf(stderr, "mkconfig: render mode %s is not 0 to 3\n", argv[2]);
            return 2;
        }
        values.renderMode = uint32_t(mode);
    }
    if (!WriteConfigFile(argv[1], values)) {
        fprintf(stderr, "mkconfig: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
