// The device against Mesa's llvmpipe (through its off-screen library) on the benchmark frame:
// the same triangle stream, point-sampled and bilinear, llvmpipe on one thread and on all.
// Prints the times and the ratios; llvmpipe's thread count is fixed per process, so the
// all-threads figures come from a second run of this program.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../raster_scene.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Figures {
    double deviceNearest = 0, deviceBilinear = 0, mesaNearest = 0, mesaBilinear = 0;
    double bandsNearest = 0, bandsBilinear = 0;  // the device with its band threads
};
Figures gFigures;
int gDeviceBands = 1;  // the device's own count, taken at the start of main

// Our device on the frame; the second argument 0 draws with the device's band threads, else on one.
void BM_Device(benchmark::State& state) {
    bool bilinear = state.range(0) != 0;
    BenchScene scene;
    D3DSetRenderState(scene.device, D3DRENDERSTATE_TEXTUREMAG, bilinear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
    gD3DBandThreads = state.range(1) ? 1 : gDeviceBands;
    for (auto _ : state) DrawBenchFrame(&scene);
    gD3DBandThreads = gDeviceBands;
}

// llvmpipe on the same frame: the device's screen vertices as clip coordinates (x, y, z times
// w = 1 / rhw), so it interpolates with the same perspective; depth GREATER over a cleared 0.
struct MesaFrame {
    OSMesaContext context = nullptr;
    std::vector<uint16_t> colour = std::vector<uint16_t>(kWidth * kHeight);
    std::vector<float> positions, uvs;
    std::vector<uint8_t> colours;
    std::vector<uint16_t> indices;
    GLuint texture = 0;
    bool Init() {
        context = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
        if (!context || !OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_SHORT_5_6_5, kWidth, kHeight))
            return false;
        std::vector<D3DTLVERTEX> v;
        BuildBenchTriangles(&v, &indices);
        for (const D3DTLVERTEX& p : v) {
            float w = 1.0f / p.rhw;
            positions.insert(positions.end(), {p.sx * w, p.sy * w, p.sz * w, w});
            uvs.insert(uvs.end(), {p.tu, p.tv});
            colours.insert(colours.end(), {uint8_t(p.color >> 16), uint8_t(p.color >> 8), uint8_t(p.color),
                                           uint8_t(p.color >> 24)});
        }
        std::vector<uint8_t> texels(64 * 64 * 2);
        FillBenchTexels(texels.data(), texels.size());
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, 1, -1);  // window depth grows with the device's sz
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glClearDepth(0.0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DITHER);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(4, GL_FLOAT, 0, positions.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uvs.data());
        return true;
    }
    void Draw() {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        glFinish();
    }
};
MesaFrame gMesa;
bool gMesaReady = false;

void BM_Llvmpipe(benchmark::State& state) {
    if (!gMesaReady) {
        state.SkipWithError("no off-screen Mesa context");
        return;
    }
    GLint filter = state.range(0) ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gMesa.Draw();  // the first frame compiles llvmpipe's shaders
    for (auto _ : state) gMesa.Draw();
}

BENCHMARK(BM_Device)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Llvmpipe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each run's time per frame for the ratios.
struct KeepFigures : benchmark::ConsoleReporter {
    bool quiet = false;  // the second run only hands its figures back
    bool ReportContext(const Context& context) override {
        return quiet || ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        if (!quiet) ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            // With repetitions the median stands for the run (it comes after the repetitions).
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            double ms = r.GetAdjustedRealTime();
            std::string name = r.run_name.str();
            if (name == "BM_Device/0/1/real_time") gFigures.deviceNearest = ms;
            if (name == "BM_Device/1/1/real_time") gFigures.deviceBilinear = ms;
            if (name == "BM_Device/0/0/real_time") gFigures.bandsNearest = ms;
            if (name == "BM_Device/1/0/real_time") gFigures.bandsBilinear = ms;
            if (name == "BM_Llvmpipe/0") gFigures.mesaNearest = ms;
            if (name == "BM_Llvmpipe/1") gFigures.mesaBilinear = ms;
        }
    }
};

// The all-threads figures: this program again, llvmpipe only, with every hardware thread.
bool AllThreadsRun(const char* self, unsigned threads, double* nearest, double* bilinear) {
    std::string command = "LP_NUM_THREADS=" + std::to_string(threads) + " '" + self +
                          "' --benchmark_filter=Llvmpipe --figures-only 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    int got = fscanf(p, "figures %lf %lf", nearest, bilinear);
    return pclose(p) == 0 && got == 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool figuresOnly = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--figures-only") == 0) figuresOnly = true;
        else args.push_back(argv[i]);
    }
    // One thread unless asked: llvmpipe then rasterises on the calling thread alone.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    gMesaReady = gMesa.Init();
    gDeviceBands = gD3DBandThreads;
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    KeepFigures reporter;
    reporter.quiet = figuresOnly;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (figuresOnly) {
        printf("figures %f %f\n", gFigures.mesaNearest, gFigures.mesaBilinear);
        return 0;
    }
    unsigned threads = std::thread::hardware_concurrency();
    double allNearest = 0, allBilinear = 0;
    bool all = gMesaReady && AllThreadsRun(argv[0], threads, &allNearest, &allBilinear);
    auto ratio = [](double mesa, double ours) { return ours > 0 && mesa > 0 ? mesa / ours : 0.0; };
    printf("\nllvmpipe time / device time (above 1: the device is faster)\n");
    printf("  point-sampled: one thread %.2f", ratio(gFigures.mesaNearest, gFigures.deviceNearest));
    if (all)
        printf(", %u threads against %d bands %.2f (%.2f ms)", threads, gDeviceBands,
               ratio(allNearest, gFigures.bandsNearest), allNearest);
    printf("\n  bilinear:      one thread %.2f", ratio(gFigures.mesaBilinear, gFigures.deviceBilinear));
    if (all)
        printf(", %u threads against %d bands %.2f (%.2f ms)", threads, gDeviceBands,
               ratio(allBilinear, gFigures.bandsBilinear), allBilinear);
    printf("\n");
    benchmark::Shutdown();
    return 0;
}
