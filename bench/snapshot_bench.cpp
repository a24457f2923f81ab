// The two copies of the snapshot at full capacity: the game thread's flattening and the render
// thread's straight copy, which is all the time the render thread holds the mutex.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/snapshot.h"
#include "loop/publish.h"
#include "world/actorlist.h"
#include "render/sprites.h"
#include "render/text.h"

namespace {

std::vector<Actor> gBenchActors(300);
std::vector<Sprite> gBenchSprites(200);
std::vector<TextItem> gBenchTexts(100);

template <typename L, typename T>
void LinkAll(L& list, std::vector<T>& items) {
    for (T& t : items) {
        t.next = &list.head;
        t.prev = list.head.prev;
        list.head.prev->next = &t;
        list.head.prev = &t;
    }
}

void FillWorld() {
    ResetActorLists();
    ActorLink* head = &gDrawSortList.head;
    for (Actor& a : gBenchActors) {
        a.drawLink.next = head;
        a.drawLink.prev = head->prev;
        head->prev->next = &a.drawLink;
        head->prev = &a.drawLink;
    }
    InitSpriteList();
    LinkAll(gSprites, gBenchSprites);
    InitTextList();
    LinkAll(gTextList, gBenchTexts);
}

void BM_PublishFullSnapshot(benchmark::State& state) {
    FillWorld();
    for (auto _ : state) {
        PublishSnapshot();
        benchmark::DoNotOptimize(gStageSnapshot.actorCount);
    }
}
BENCHMARK(BM_PublishFullSnapshot);

void BM_TakeFullSnapshot(benchmark::State& state) {
    FillWorld();
    for (auto _ : state) {
        PublishSnapshot();  // a new tick each time, or the take has nothing to copy
        benchmark::DoNotOptimize(TakeSnapshot());
    }
}
BENCHMARK(BM_TakeFullSnapshot);

}  // namespace
