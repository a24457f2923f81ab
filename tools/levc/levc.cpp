// The level compiler: "levc in.txt out.lev" compiles a level's text source, "levc -d in.lev
// out.txt" turns a level file back into text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/levwrite.h"

// Converts a level between text and binary, by way of whole files held in memory. main picks the
// direction from the arguments, reads the input, hands it to LevelTextToBinary or
// LevelBinaryToText and writes the result.
static bool ReadAll(const char* path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// A failed open leaves the stream in its failed state, so the write does nothing and the result is
// false.
static bool WriteAll(const char* path, const void* data, size_t size) {
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), (std::streamsize)size);
    return (bool)f;
}

int main(int argc, char** argv) {
    // Needs all four arguments; with three, "-d" is taken as a source file's name.
    bool decompile = argc == 4 && strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !decompile) {
        fprintf(stderr, "usage: levc source.txt level.lev | levc -d level.lev source.txt\n");
        // Status 2 means wrong usage, 1 a failed conversion or file.
        return 2;
    }
    const char* in = argv[decompile ? 2 : 1];
    const char* out = argv[decompile ? 3 : 2];
    std::string input;
    if (!ReadAll(in, &input)) {
        fprintf(stderr, "levc: cannot read %s\n", in);
        return 1;
    }
    std::string error;
    if (decompile) {
        std::string text;
        if (!LevelBinaryToText(std::vector<uint8_t>(input.begin(), input.end()), &text, &error)) {
            fprintf(stderr, "levc: %s: %s\n", in, error.c_str());
            return 1;
        }
        if (!WriteAll(out, text.data(), text.size())) return 1;
        return 0;
    }
    std::vector<uint8_t> image;
    // An error returns before the output is opened, leaving an existing file untouched.
    if (!LevelTextToBinary(input, &image, &error)) {
        fprintf(stderr, "levc: %s: %s\n", in, error.c_str());
        return 1;
    }
    if (!WriteAll(out, image.data(), image.size())) {
        fprintf(stderr, "levc: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
