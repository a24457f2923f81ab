// mkconfig <path>: writes a default "Brisko.cfg".
#include <cstdio>

#include "tools/lib/cfgwrite.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mkconfig <Brisko.cfg>\n");
        return 2;
    }
    if (!WriteConfigFile(argv[1], DefaultConfigValues())) {
        fprintf(stderr, "mkconfig: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
