// Writes Smacker video files of our own frames and sound: every frame a key frame of full
// blocks coded through one Huffman tree of pixel pairs, the palette in the first frame, and a
// 16-bit PCM soundtrack split over the frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SmkMovie {
    uint32_t width = 0, height = 0;  // multiples of 4
    int32_t frameRate = 0;           // as stored: above 0 ms a frame, below 0 units of 10 us
    uint8_t palette[768] = {};       // 8-bit RGB, stored at 6 bits a channel
    std::vector<std::vector<uint8_t>> frames;  // width x height palette indices each
    uint32_t audioRate = 0;                    // 0: no soundtrack
    uint16_t audioChannels = 2;
    std::vector<int16_t> audio;  // interleaved 16-bit samples
};

// The microseconds one frame lasts at the stored rate.
uint64_t SmkFrameMicros(int32_t frameRate);
// The whole file; false (with a message) for a movie the format cannot hold.
bool BuildSmk(const SmkMovie& movie, std::vector<uint8_t>* out, std::string* error);
bool WriteSmk(const char* path, const SmkMovie& movie, std::string* error);
