// Keyframe sampling, which drawing runs for every track of every node of every drawn model,
// and the draw-list insertion of a full snapshot's worth of actors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/maths.h"
#include "world/actorlist.h"
#include "world/anim.h"

namespace {

std::vector<Keyframe> LongTrack(int keys) {
    std::vector<Keyframe> t;
    for (int i = 0; i < keys; i++) {
        float a = 0.01f * (float)i;
        t.push_back({0.0f, sinf(a), 0.0f, cosf(a), i * 3});
    }
    return t;
}

void BM_SampleRotTrack(benchmark::State& state) {
    std::vector<Keyframe> track = LongTrack((int)state.range(0));
    const float end = (float)track.back().frame;
    float t = 0.0f;
    Quat q;
    for (auto _ : state) {
        SampleRotTrack(track.data(), (int32_t)track.size(), t, &q);
        benchmark::DoNotOptimize(q);
        t += 1.37f;
        if (t > end) t = 0.0f;
    }
}
BENCHMARK(BM_SampleRotTrack)->Arg(2)->Arg(40)->Arg(1200);

void BM_SampleVecTrack(benchmark::State& state) {
    std::vector<Keyframe> track = LongTrack((int)state.range(0));
    const float end = (float)track.back().frame;
    float t = 0.0f;
    Vec3 v;
    for (auto _ : state) {
        SampleVecTrack(track.data(), (int32_t)track.size(), t, &v);
        benchmark::DoNotOptimize(v);
        t += 1.37f;
        if (t > end) t = 0.0f;
    }
}
BENCHMARK(BM_SampleVecTrack)->Arg(40)->Arg(1200);

// The per-tick rebuild: every actor inserted by distance into an emptied list.
void BM_RebuildDrawList(benchmark::State& state) {
    std::vector<Actor> actors((size_t)state.range(0));
    for (size_t i = 0; i < actors.size(); i++) actors[i].cameraDistSq = (float)((i * 7919) % 1000);
    for (auto _ : state) {
        ClearDrawList();
        for (Actor& a : actors) SortActorForDraw(&a);
        benchmark::DoNotOptimize(gDrawSortList.count);
    }
    ClearDrawList();
}
BENCHMARK(BM_RebuildDrawList)->Arg(50)->Arg(300);

}  // namespace
