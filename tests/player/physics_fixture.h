// Solid scenery made of a few triangles, and moving actors with their motion, collision and
// state records held by the fixture, for the movement and collision tests.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/model.h"
#include "player/collision.h"
#include "player/movement.h"
#include "world/actorlist.h"
#include "world/collisiontri.h"

struct Tri {
    Vec3 a, b, c;
};

// A flat square of two triangles facing up, centred at (x, y, z), half side h.
inline std::vector<Tri> FloorSquare(float x, float y, float z, float h) {
    Vec3 p0 = {x - h, y, z - h}, p1 = {x + h, y, z - h}, p2 = {x + h, y, z + h}, p3 = {x - h, y, z + h};
    return {{p0, p2, p1}, {p0, p3, p2}};
}

struct PhysicsWorld : ::testing::Test {
    struct Solid {
        Actor actor{};
        ObjectModel model{};
        ModelNode root{};
        Mesh mesh{};
        std::vector<Vec3> positions;
        std::vector<uint16_t> corners;
        std::vector<CollisionTriangle> tris;
    };
    struct Mover {
        Actor actor{};
        ActBeh beh{};
        ActCol col{};
        Act_Stats stats{};
    };
    std::deque<Solid> solids;
    std::deque<Mover> movers;

    void SetUp() override {
        ResetActorLists();
        gGravity = 1.2f;
    }
    void TearDown() override {
        ResetActorLists();
        gGravity = 1.2f;
    }

    // Scenery on the collision-object list, its triangles built and prepared as the level's are.
    Solid* AddSolid(const std::vector<Tri>& tris, uint8_t surface = 0) {
        solids.emplace_back();
        Solid& s = solids.back();
        for (const Tri& t : tris) {
            for (const Vec3& v : {t.a, t.b, t.c}) {
                s.corners.push_back((uint16_t)s.positions.size());
                s.positions.push_back(v);
            }
        }
        s.mesh.triCount = (int16_t)tris.size();
        s.mesh.vertCount = (int16_t)s.positions.size();
        s.mesh.positions = s.positions.data();
        s.mesh.corners = s.corners.data();
        s.root.mesh = &s.mesh;
        s.model.root = &s.root;
        s.actor.model = &s.model;
        s.actor.type = kActorScenery;
        s.actor.scale = {1.0f, 1.0f, 1.0f};
        s.actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        s.tris.resize(tris.size());
        s.actor.planes = s.tris.data();
        s.actor.radius = BuildMeshPolys(&s.mesh, &s.actor.position, s.tris.data(), &s.actor.scale, &s.actor.rotation, 1);
        SetObjectSurface(&s.actor, surface);
        AddActor(&s.actor);
        return &s;
    }

    // A ball-like actor of one centred sphere, on the active list, with a copy of a motion row.
    Actor* AddMover(const ActBeh& row, Vec3 at, uint32_t flags, float radius = 9.0f) {
        movers.emplace_back();
        Mover& m = movers.back();
        m.beh = row;
        m.actor.beh = &m.beh;
        m.actor.col = &m.col;
        m.actor.stats = &m.stats;
        m.stats.enemyIndex = -1;
        m.stats.squashAcross = m.stats.squashAlong = 1.0f;
        m.col.sphereCount = 1;
        m.col.spheres[0].flags = kSphereCentred;
        m.col.spheres[0].radius = m.col.spheres[0].targetRadius = radius;
        m.actor.position = m.actor.prevPosition = at;
        m.actor.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        m.actor.scale = {1.0f, 1.0f, 1.0f};
        m.actor.flags = flags | kActorNoCollisionList;
        m.actor.groundDrag = row.airDamp;
        m.actor.type = 3;
        m.actor.lifeState = 1;
        ComputeActorRadius(&m.actor);
        AddActor(&m.actor);
        return &m.actor;
    }

    static void Run(Actor* a, int ticks) {
        for (int i = 0; i < ticks; i++) UpdateActor(a);
    }
};

// The rubber ball's physics bits without the ones other subsystems act on.
constexpr uint32_t kBallPhysics = kActGravity | kActHitsWorld | kActRolls | kActQuatSpin;
