// sfxc: builds the sound library from WAV files.
//   sfxc <manifest> <out.sfx>
// Each manifest line is "<library name> <wav file>" (the file relative to the manifest);
// blank lines and lines starting with '#' are skipped.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/lib/sfxlib_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: sfxc <manifest> <out.sfx>\n");
        return 2;
    }
    std::string dir = argv[1];
    size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
    FILE* m = fopen(argv[1], "r");
    if (!m) {
        fprintf(stderr, "sfxc: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<SfxEntry> entries;
    char line[1024];
    int lineNo = 0;
    bool ok = true;
    while (fgets(line, sizeof line, m)) {
        lineNo++;
        char name[64], file[900];
        if (line[0] == '#' || sscanf(line, "%63s %899s", name, file) != 2) continue;
        SfxEntry e{name, {}, {}, 0};
        std::string error;
        std::string path = file[0] == '/' ? file : dir + file;
        if (e.name.size() > 16) {
            fprintf(stderr, "sfxc: %s:%d: name '%s' is longer than 16 characters\n", argv[1], lineNo, name);
            ok = false;
        } else if (!ReadWav(path.c_str(), &e.format, &e.data, &error)) {
            fprintf(stderr, "sfxc: %s:%d: %s\n", argv[1], lineNo, error.c_str());
            ok = false;
        } else {
            entries.push_back(std::move(e));
        }
    }
    fclose(m);
    std::string error;
    if (!ok || !WriteSfxLibrary(argv[2], entries, &error)) {
        if (!error.empty()) fprintf(stderr, "sfxc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
