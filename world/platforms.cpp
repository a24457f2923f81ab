// The platform list, the per-tick driver that runs each platform's components in order, the
// movement sound, explosions, freeing, lookups and placement.
#include "world/platforms.h"
#include "world/worldfx.h"

#include <cmath>

#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "world/actorlist.h"
#include "world/ambient.h"
#include "world/collisiontri.h"
#include "world/effects.h"

// A ring with the head as sentinel: a walk starts at head.next and ends on meeting the head again.
// The null tests in the walks cover a list whose links are still zero.
PlatformList gPlatformList;  // emptied by InitPlatformList before every level

// The first entry with zero stiffness ends the table, so entries in use must sit together at the
// front.
RopeEntry gRopeTable[kRopes];
void (*gPlatformExitHook)(Platform* p) = nullptr;
float (*gPlatformFloorProbe)(const Vec3* point) = nullptr;
void (*gPlatformInRegionsHook)(Platform* p) = nullptr;
void (*gPlatformForceZoneHook)(Platform* p) = nullptr;
bool (*gRestartRunningHook)() = nullptr;
void (*gPlatformRestartHook)(Platform* p) = nullptr;
// Filled from the front and never thinned here; empty slots are null and skipped when a platform
// is forgotten.
void (*gPlatformForgetHooks[kPlatformForgetHooks])(const Platform* p) = {};

namespace {

// The sound code's volume scale for a handle started at this volume.
int32_t LoopBase(uint32_t volume) {
    // Scaled by 1.8 and capped at 200: a volume of 100 gives 180, while 120 gives 216 and is cut
    // to 200.
    int32_t base = (int32_t)((float)volume * 1.8f);
    return base < 200 ? base : 200;
}

// Every looping handle of the platforms, so an evicted buffer is dropped from them too.
void WalkPlatformLoops(LoopSfxVisit visit, void* context) {
    for (Platform* p = gPlatformList.head.next; p && p != &gPlatformList.head; p = p->next) {
        visit(&p->sound.handle, context);
        if (p->spin) visit(&p->spin->sound.handle, context);
        if (p->orbit) visit(&p->orbit->sound.handle, context);
        if (p->crumble) visit(&p->crumble->sound.handle, context);
    }
}

void MovementSound(Platform* p) {
    const Vec3& a = p->actor.position;
    const Vec3& b = p->actor.prevPosition;
    float d2 = VecDistSq(&a, &b);
    // d2 is a squared distance, so a platform with a push component must travel more than 0.5 in a
    // tick to be heard; any other needs only to have moved. One whose crumble counter has reached
    // its fall time is quiet however fast it goes.
    bool quiet = (p->crumble && p->crumble->counter >= p->crumble->fallTime) || d2 <= 0.0f || (d2 <= 0.25f && p->push);
    LoopSfx* s = &p->sound.handle;
    if (!quiet) {
        // A base volume of zero marks a loop that isn't playing. A fully transparent platform
        // doesn't start one, but a loop already running carries on.
        if (s->baseVolume == 0) {
            if (p->actor.alpha != 0)
                StartLoopSfx(s, (int16_t)p->sound.sample, (int16_t)p->sound.volume, &p->actor.position, (int16_t)p->sound.pitch);
        } else {
            // Set afresh on each moving tick, which also undoes a fade that had begun when the
            // platform paused.
            s->baseVolume = LoopBase((uint32_t)p->sound.volume);
            UpdateLoopSfx(s);
        }
    } else if (s->baseVolume != 0) {
        // Fades over a few ticks instead of cutting off: from 180 it goes to 120, then 60, and the
        // third quiet tick stops the handle.
        s->baseVolume -= 60;
        if (s->baseVolume > 0)
            UpdateLoopSfx(s);
        else
            StopLoopSfx(s);
    }
}

// Only throws out the effects and the sound; the caller must have checked that there is a
// destruction record, and frees the platform afterwards.
void Explode(Platform* p) {
    Plat_Dest* d = p->destruction;
    Vec3* at = &p->actor.position;
    if (d->sound.sample) PlaySfxAt((int16_t)d->sound.sample, at, (int16_t)d->sound.volume, (int16_t)d->sound.pitch);
    const Vec3& h = p->halfExtents;
    // Centres a draw on zero: for a half extent of 10 it asks Random for 20 and takes 10 off, so
    // pieces start on either side of the middle.
    auto Jitter = [](float half) { return (float)Random((uint32_t)(int32_t)(2.0f * half)) - half; };
    for (int32_t i = 0; i < d->fragments; i++) {
        Vec3 point{at->x + Jitter(h.x), at->y + Jitter(h.y), at->z + Jitter(h.z)};
        // The sideways speed grows with the offset, so pieces fly apart: one starting 10 units out
        // in x gets 2 in x, and one at the centre goes straight up.
        Vec3 v{(point.x - at->x) * 0.2f, (float)Random(10) + 5.0f, (point.z - at->z) * 0.2f};
        // A refused spawn costs just this fragment; its dust is still tried below.
        if (Effect* e = EffectSpawn(4, &point, &v, nullptr, nullptr)) {
            e->actor.flags |= 0x10000;
            e->actor.model = d->model;
            // Each axis has its own draw, so fragments of one model differ in shape: a draw of 0
            // gives 0.6 and 5 gives 1.1.
            e->actor.scale.x *= (float)(Random(6) + 6) / 10.0f;
            e->actor.scale.y *= (float)(Random(6) + 6) / 10.0f;
            e->actor.scale.z *= (float)(Random(6) + 6) / 10.0f;
            e->actor.angularVelocity.x = (float)Random(10) / 5.0f;
            e->actor.angularVelocity.y = (float)Random(10) / 5.0f;
        }
        if (!(p->flags & kPlatQuietBreak)) {
            Vec3 dust{((float)Random(101) - 50.0f) / 10.0f, (float)Random(101) / 10.0f, ((float)Random(101) - 50.0f) / 10.0f};
            EffectSpawn(2, &point, &dust, nullptr, nullptr);
        }
    }
}

// Every holder of this floor drops the platform; those above drop it through their hooks.
void ForgetPlatform(const Platform* p) {
    // The holders above see the platform before its teleport targets are cleared here.
    for (auto hook : gPlatformForgetHooks)
        if (hook) hook(p);
    // Contacts and shadows may point into the platform's triangles, freed with it.
    auto inside = [p](const CollisionTriangle* t) { return PlatformOwnsTriangle(p, t); };
    // Triangles are recognised by address within the platform's array, so this has to run while
    // that array is still allocated. The shadow is handled before the early return because an
    // actor may have one without having a collision component.
    auto clear = [p, inside](Actor* a) {
        if (a->shad && inside(a->shad->floor)) a->shad->floor = nullptr;
        if (!a->col) return;
        if (a->col->platformNow == p) a->col->platformNow = nullptr;
        if (a->col->platformBefore == p) a->col->platformBefore = nullptr;
        if (a->col->touchedNow == p) a->col->touchedNow = nullptr;
        if (a->col->touchedBefore == p) a->col->touchedBefore = nullptr;
        for (CollisionTriangle*& t : a->col->contactTriangle)
            if (inside(t)) t = nullptr;
    };
    ActorLink* head = &gActorList.head;
    for (ActorLink* l = head->next; l && l != head; l = l->next) clear(ActorOfActiveLink(l));
    // The pool is searched by its in-use marks, so effects are covered without relying on the
    // active list.
    for (Effect& e : gEffectPool)
        if (e.inUse) clear(&e.actor);
    for (AmbSnd* s = gAmbientSounds.next; s && s != &gAmbientSounds; s = s->next)
        if (s->platform == p) s->platform = nullptr;
    // Children lose their parent link but stay listed, which is what lets a non-recursive free
    // leave them standing.
    for (Platform* q = gPlatformList.head.next; q && q != &gPlatformList.head; q = q->next) {
        if (q->parent == p) q->parent = nullptr;
        if (q->teleport && q->teleport->target == p) {
            q->teleport->target = nullptr;
            q->teleport->enabled = 0;  // its destination was the platform
        }
    }
}

}  // namespace

// Adding the same hook twice has no effect. With the table full the new hook is logged and
// dropped, so its owner would not hear of freed platforms.
void AddPlatformForgetHook(void (*hook)(const Platform* p)) {
    for (auto& h : gPlatformForgetHooks) {
        if (h == hook) return;
        if (!h) {
            h = hook;
            return;
        }
    }
    DebugPrintf("AddPlatformForgetHook: no room for another holder of platforms\n");
}

// Only empties the ring by pointing the head at itself; platforms still linked are not freed, so
// that must be done beforehand.
void InitPlatformList() {
    gPlatformList.head.next = gPlatformList.head.prev = &gPlatformList.head;
    gPlatformList.count = 0;
    RegisterLoopSfxOwners(WalkPlatformLoops);
}

// A non-null next means already listed, so a second add is ignored. New platforms go in at the
// tail, which makes the order of adding the order of updating.
void AddPlatform(Platform* p) {
    if (p->next) return;
    Platform* head = &gPlatformList.head;
    p->prev = head->prev;
    p->next = head;
    head->prev->next = p;
    head->prev = p;
    gPlatformList.count++;
}

// Clearing both links marks the platform as unlisted and makes a repeated call harmless to the
// count. A walk that removes must therefore read next first.
void RemovePlatform(Platform* p) {
    if (!p->next) return;
    p->prev->next = p->next;
    p->next->prev = p->prev;
    p->next = p->prev = nullptr;
    gPlatformList.count--;
}

// Silences the loops, frees the children if asked, clears references held elsewhere, then releases
// the components and the platform itself. The pointer is passed by value, so the caller's own copy
// dangles afterwards. The result is always 0.
int FreePlatform(Platform* p, bool recursive) {
    StopLoopSfx(&p->sound.handle);
    if (p->spin) StopLoopSfx(&p->spin->sound.handle);
    if (p->orbit) StopLoopSfx(&p->orbit->sound.handle);
    if (p->crumble) StopLoopSfx(&p->crumble->sound.handle);
    if (recursive) {
        // The search restarts from the head after each child, since freeing one may also free its
        // descendants, including whichever platform came next. It ends because every child freed
        // has left the list.
        for (bool again = true; again;) {
            again = false;
            for (Platform* q = gPlatformList.head.next; q && q != &gPlatformList.head; q = q->next) {
                if (q->parent == p) {
                    FreePlatform(q, true);
                    again = true;
                    break;
                }
            }
        }
    }
    ForgetPlatform(p);
    // The actor lives inside the platform: off its lists and stripped, freed with the platform.
    Actor* a = &p->actor;
    RemoveActor(a);
    FreeActorComponents(a, kFreeAllComponents);
    // The sprite records are reached through the model's root, so they go before the model pointer
    // is cleared.
    if (a->model && a->model->root) FreeModelSpriteRecords(a->model->root);
    a->model = nullptr;
    RemovePlatform(p);
    // The points are separate allocations reachable only through the path, so they are freed ahead
    // of it.
    if (p->path)
        for (Path_Point*& point : p->path->points) Jfree(&point);
    Jfree(&p->path);
    Jfree(&p->scaleAnim);
    Jfree(&p->fan);
    Jfree(&p->teleport);
    Jfree(&p->catapult);
    Jfree(&p->restart);
    Jfree(&p->spin);
    Jfree(&p->crumble);
    Jfree(&p->orbit);
    Jfree(&p->coupling);
    Jfree(&p->confine);
    Jfree(&p->push);
    Jfree(&p->actor.planes);
    Jfree(&p->destruction);
    UnlinkBlur(p->blur);  // a trail listed after its platform went would be drawn from freed memory
    Jfree(&p->blur);
    Jfree(&p);
    return 0;
}

// The order matters: the sound compares positions before this tick's components run, and the
// restart hook comes after all of them.
void UpdatePlatform(Platform* p) {
    if (p->sound.sample) MovementSound(p);
    if (p->refreshEveryTick && PlatformPolysStale(p)) RefreshPlatformPolys(p);
    if (p->exitCode && gPlatformExitHook) gPlatformExitHook(p);
    if ((p->actor.flags & kPlatActorFloats) && gPlatformInRegionsHook) gPlatformInRegionsHook(p);
    if (gPlatformForceZoneHook) gPlatformForceZoneHook(p);
    PlatCrumble(p);
    PlatScale(p);
    // Starts at zero each tick and is handed first to the parent step, then to the path step, so
    // both work on the same target.
    Vec3 target{};
    PlatFollowParent(p, &target);
    PlatPath(p, &target);
    PlatSpin(p);
    PlatOrbit(p);
    PlatMove(p);
    PlatLookAt(p);
    if (p->restart && gPlatformRestartHook) gPlatformRestartHook(p);
}

// Explosions get a pass of their own, so no platform is freed while the second pass is updating
// the list.
void UpdatePlatforms() {
    Platform* head = &gPlatformList.head;
    int32_t n = 0;
    for (Platform* p = head->next; p && p != head && n < gPlatformList.count;) {
        Platform* next = p->next;
        n++;
        if (p->flags & kPlatExplode) {
            if (p->destruction) Explode(p);
            FreePlatform(p, true);
            // The saved next may have been one of those descendants, so the walk begins again from
            // the head with its counter reset. Each restart follows at least one removal, so this
            // ends.
            next = head->next;  // its descendants went with it
            n = 0;
        }
        p = next;
    }
    for (Platform* p = head->next; p && p != head; p = p->next) {
        UpdatePlatform(p);
        Plat_Crumb* c = p->crumble;
        // Shakes the platform about its home until the counter passes the fall time, or for as
        // long as it is non-zero when there is no fall factor. Draws of 0 and 24 give offsets of
        // -1.3 and 1.1. It comes after the update, so it overrides the x and z set there.
        if (c && c->counter != 0 && (c->fallFactor == 0.0f || c->counter <= c->fallTime)) {
            p->actor.position.x = c->home.x + ((float)Random(25) - 13.0f) / 10.0f;
            p->actor.position.z = c->home.z + ((float)Random(25) - 13.0f) / 10.0f;
        }
        // Tilting platforms are left out, so their rotation isn't overwritten from the spin
        // angles.
        if (p->spin && !(p->actor.flags & kPlatActorTilt)) {
            const float angles[3] = {p->spin->angles.x, p->spin->angles.y, p->spin->angles.z};
            EulerToQuat(&p->actor.rotation, angles);
        }
    }
    // Runs once every platform has its new angles, so neighbouring planks are compared at the same
    // tick.
    UpdateRopes();
}

void UpdateRopes() {
    for (const RopeEntry& r : gRopeTable) {
        if (r.stiffness == 0.0f) break;
        // The tags are consecutive and both ends count: 10 to 14 is five planks. A rope longer
        // than the local arrays is skipped whole.
        const int32_t n = r.lastTag - r.firstTag + 1;
        if (n < 1 || n > kRopePlanks) continue;
        Plat_Spin* spins[kRopePlanks];
        Vec3 pull[kRopePlanks] = {};
        for (int32_t i = 0; i < n; i++) {
            // A plank freed by an explosion or a script no longer pulls or is pulled.
            Platform* plank = FindPlatform(r.firstTag + i);
            spins[i] = plank ? plank->spin : nullptr;
        }
        for (int32_t i = 0; i < n; i++) {
            const Plat_Spin* P = spins[i];
            if (!P) continue;
            // Each plank pulls on its direct neighbours in proportion to their difference in
            // angle, so an inner plank sums two pulls. A missing plank passes nothing on, which
            // splits the rope there.
            for (int32_t j : {i - 1, i + 1}) {
                if (j < 0 || j >= n || !spins[j]) continue;
                const Plat_Spin* Q = spins[j];
                pull[j].x += (float)AngleDiff(P->angles.x, Q->angles.x) * r.stiffness;
                pull[j].y += (float)AngleDiff(P->angles.y, Q->angles.y) * r.stiffness;
                pull[j].z += (float)AngleDiff(P->angles.z, Q->angles.z) * r.stiffness;
            }
        }
        auto Add = [](Plat_Spin* s, Vec3 v, float k) {
            s->angularVelocity.x += v.x * k;
            s->angularVelocity.y += v.y * k;
            s->angularVelocity.z += v.z * k;
        };
        // With the flag set the end planks take only 0.075 of their pull, so 2 becomes 0.15 and
        // they hardly follow the middle.
        const float ends = (r.flags & 1) ? 0.075f : 1.0f;
        if (spins[0]) Add(spins[0], pull[0], ends);
        if (n > 1 && spins[n - 1]) Add(spins[n - 1], pull[n - 1], ends);
        // Inner planks respond only once their push age is above 1; the end planks have no such
        // condition.
        for (int32_t i = 1; i < n - 1; i++)
            if (spins[i] && spins[i]->pushAge > 1) Add(spins[i], pull[i], 1.0f);
    }
}

// The search begins after start, so passing the previous result steps through platforms that share
// a tag. A null start finds nothing.
Platform* FindNextPlatform(Platform* start, int32_t tag) {
    Platform* head = &gPlatformList.head;
    for (Platform* p = start ? start->next : nullptr; p && p != head; p = p->next)
        if ((int32_t)p->tag == tag) return p;
    return nullptr;
}

// Passing the head as start makes the search cover the whole list, and the first match in list
// order wins.
Platform* FindPlatform(int32_t tag) { return FindNextPlatform(&gPlatformList.head, tag); }

Actor* PlatformActor(Platform* platform) { return platform ? &platform->actor : nullptr; }

// Counts from 1 in list order; a platform that isn't listed gets the total count.
int32_t PlatformNumber(const Platform* p) {
    int32_t n = 1;
    for (const Platform* q = gPlatformList.head.next; q && q != &gPlatformList.head; q = q->next, n++)
        if (q == p) return n;
    return gPlatformList.count;
}

// The position is relative to the parent, if there is one: 20 under a parent at 100 becomes 120.
// The parent must therefore be placed first. Setting the previous position too keeps the jump from
// counting as movement.
void SetPlatformPosition(Platform* p, const Vec3* position, uint32_t option) {
    Vec3 at = *position;
    if (p->parent) {
        at.x += p->parent->actor.position.x;
        at.y += p->parent->actor.position.y;
        at.z += p->parent->actor.position.z;
    }
    p->actor.position = p->actor.prevPosition = at;
    // The placement word is a whole raise, signed.
    BuildPlatformCollision(p, (float)(int32_t)option);
}

void AddPathPoint(Platform* p, float x, float y, float z, int16_t wait) {
    if (!p->path) {
        p->path = static_cast<Plat_Path*>(Jalloc(sizeof(Plat_Path), 1, "Plat_Path"));
        if (!p->path) return;
    }
    Plat_Path* path = p->path;
    if (path->count >= kPathPoints) {
        DebugPrintf("WARNING!! Platform %d has too many POINTS!\n", gPlatformList.count);
        return;
    }
    path->direction = 1;
    if (p->orbit) {
        DebugPrintf("WARNING!! Platform %d cannot follow path - it is an orbiter\n", gPlatformList.count);
        return;
    }
    Path_Point* point = static_cast<Path_Point*>(Jalloc(sizeof(Path_Point), 1, "Path_Point"));
    if (!point) return;
    point->position = {x, y, z};
    // A wait of zero is stored as one, here and in the path's own wait below.
    point->wait = (uint16_t)(wait == 0 ? 1 : wait);
    path->points[path->count++] = point;
    // The first point also places the platform, through the parent's offset, while the stored
    // point keeps its coordinates as given.
    if (path->count == 1) {
        SetPlatformPosition(p, &point->position, 0);
        path->wait = (int16_t)(wait == 0 ? 1 : wait);
    }
}

// A write names its actor directly or, failing that, by tag; one matching no platform is skipped.
// Only the parts flagged in the write are copied, so the others keep their values.
void ApplyPlatformNodes(const RenderHandover* h) {
    for (uint32_t i = 0; i < h->platformCount; i++) {
        const PlatformWrite& w = h->platforms[i];
        Actor* a = w.platform;
        if (!a) {
            Platform* p = FindPlatform(w.tag);
            a = p ? PlatformActor(p) : nullptr;
        }
        if (!a) continue;
        if (w.what & kHandoverPosition) a->position = w.position;
        if (w.what & kHandoverRotation) a->rotation = w.rotation;
    }
}

// Null asks for the first platform, and null comes back after the last, so callers never see the
// head.
Platform* NextPlatform(Platform* after) {
    Platform* next = after ? after->next : gPlatformList.head.next;
    return next && next != &gPlatformList.head ? next : nullptr;
}

// The end is exclusive: with 12 triangles, indices 0 to 11 belong. A null triangle or a platform
// without planes gives false.
bool PlatformOwnsTriangle(const Platform* p, const CollisionTriangle* t) {
    const CollisionTriangle* first = p->actor.planes;
    return t && first && t >= first && t < first + ActorPolyCount(&p->actor);
}

Plat_Fan* PlatformFan(Platform* platform) { return platform ? platform->fan : nullptr; }

// The turn between the previous and current spin angles, axis by axis; zero for a null platform or
// one that has no spin.
Vec3 PlatformSpinChange(Platform* platform) {
    const Plat_Spin* s = platform ? platform->spin : nullptr;
    if (!s) return {0.0f, 0.0f, 0.0f};
    return {(float)AngleDiff(s->angles.x, s->prevAngles.x), (float)AngleDiff(s->angles.y, s->prevAngles.y),
            (float)AngleDiff(s->angles.z, s->prevAngles.z)};
}
