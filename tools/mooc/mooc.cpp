// The demo record compiler: "mooc in.txt out.moo" turns a list of input changes, one
// "tick mask" pair a line (mask in hex, '#' starts a comment), into a recorded demo input.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/moowrite.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mooc changes.txt record.moo\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "mooc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<MooChange> changes;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        unsigned tick = 0, mask = 0;
        if (!(fields >> tick)) continue;  // a blank or comment line
        // Ticks rise, stay below the end marker and start once playback reads the pad.
        const unsigned last = changes.empty() ? 8u : changes.back().tick;
        if (!(fields >> std::hex >> mask) || mask > 0xFFFF || tick <= last || tick >= 0xFFFF) {
            fprintf(stderr, "mooc: %s:%d: want a rising tick (9 to 65534) and a hex mask\n", argv[1], number);
            return 1;
        }
        changes.push_back({(uint16_t)tick, (uint16_t)mask});
    }
    if (changes.empty()) {
        fprintf(stderr, "mooc: %s holds no changes\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes = MooFile(MooWords(changes));
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    return out ? 0 : 1;
}
