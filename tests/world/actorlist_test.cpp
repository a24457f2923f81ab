// The active, collision-object and draw lists, the model sprites and freeing actors.
#include <mutex>

#include "core/snapshot.h"
#include "world/actors.h"
#include "world_fixture.h"

namespace {

// Checks how actors and model sprites enter and leave their lists, and what is freed with them.
// The lists are rings threaded through links inside the actors, with the head as sentinel, so a
// walk ends when it meets the head again and each link is turned back into its actor. AddActor
// fills the active and collision lists and makes the model's sprites, RemoveActor undoes the
// linking, and SortActorForDraw fills the draw list separately. Sprite records hang on the model's
// nodes, so actors with the same model share them.
std::vector<Actor*> ActiveOrder() {
    std::vector<Actor*> out;
    for (ActorLink* l = gActorList.head.next; l != &gActorList.head; l = l->next) out.push_back(ActorOfActiveLink(l));
    return out;
}

std::vector<Actor*> DrawOrder() {
    std::vector<Actor*> out;
    for (ActorLink* l = gDrawSortList.head.next; l != &gDrawSortList.head; l = l->next) out.push_back(ActorOfDrawLink(l));
    // the back links must agree
    std::vector<Actor*> back;
    // Walking backwards while inserting at the front gives the forward order again, so a wrong
    // prev link shows up in any test that asks for the draw order.
    for (ActorLink* l = gDrawSortList.head.prev; l != &gDrawSortList.head; l = l->prev) back.insert(back.begin(), ActorOfDrawLink(l));
    EXPECT_EQ(out, back);
    return out;
}

std::vector<Sprite*> SpriteOrder() {
    std::vector<Sprite*> out;
    for (Sprite* s = gSprites.head.next; s != &gSprites.head; s = s->next) out.push_back(s);
    return out;
}

using ActorLists = WorldTest;

TEST_F(ActorLists, DrawListIsNearestFirstWithTiesInArrivalOrder) {
    // In the last case, distances 1, 7, 3, 7, 0 give index 4 (0), then 0 (1), 2 (3), and the two
    // sevens as 1 before 3, the order they came in.
    struct Case {
        const char* what;
        std::vector<float> distances;  // in insertion order
        std::vector<int> want;         // indexes, nearest first
    } cases[] = {
        {"first into an empty list", {4}, {0}},
        {"a nearer one goes before", {9, 4}, {1, 0}},
        {"a farther one goes after", {4, 9}, {0, 1}},
        {"equal distances keep their order", {5, 5, 5}, {0, 1, 2}},
        {"a tie among others", {1, 7, 3, 7, 0}, {4, 0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        ClearDrawList();
        // Sized once and not grown, since the list points at links inside these elements. They die
        // at the end of the round, so the list is cleared before each round and after the last.
        std::vector<Actor> actors(c.distances.size());
        for (size_t i = 0; i < actors.size(); i++) {
            actors[i].cameraDistSq = c.distances[i];
            SortActorForDraw(&actors[i]);
        }
        std::vector<Actor*> want;
        for (int i : c.want) want.push_back(&actors[i]);
        EXPECT_EQ(DrawOrder(), want) << c.what;
        EXPECT_EQ(gDrawSortList.count, (int32_t)want.size()) << c.what;
    }
    ClearDrawList();
}

// Opaque actors go in at the front and transparent ones at the back. Step by step: o1; o1 t1; o2
// o1 t1; o2 o1 t1 t2; bare o2 o1 t1 t2. An actor without a model counts as opaque.
TEST_F(ActorLists, OpaqueActorsFirstNewestFirstThenTransparentOldestFirst) {
    ObjectModel* solid = kit.Model("solid.ndo", kit.Node("solid"));
    ObjectModel* glass = kit.Model("glass.ndo", kit.Node("glass", kNodeTransparent));
    Actor o1 = {}, t1 = {}, o2 = {}, t2 = {}, bare = {};
    o1.model = o2.model = solid;
    t1.model = t2.model = glass;
    for (Actor* a : {&o1, &t1, &o2, &t2, &bare}) EXPECT_EQ(AddActor(a), a);
    EXPECT_EQ(ActiveOrder(), (std::vector<Actor*>{&bare, &o2, &o1, &t1, &t2}));
    EXPECT_EQ(gActorList.count, 5);
    EXPECT_EQ(gCollisionObjectList.count, 5);
    EXPECT_EQ(ActorOfCollideLink(gCollisionObjectList.head.next), &bare);
}

TEST_F(ActorLists, AddingTwiceLinksOnce) {
    Actor a = {};
    AddActor(&a);
    AddActor(&a);
    EXPECT_EQ(gActorList.count, 1);
    EXPECT_EQ(gCollisionObjectList.count, 1);
    EXPECT_EQ(ActiveOrder(), std::vector<Actor*>{&a});
}

TEST_F(ActorLists, FlagFourKeepsAnActorOffTheCollisionList) {
    Actor a = {}, b = {};
    a.flags = 0x4;
    AddActor(&a);
    AddActor(&b);
    EXPECT_EQ(gActorList.count, 2);
    EXPECT_EQ(gCollisionObjectList.count, 1);
    // A null next is the sign of an unlinked actor; one that is linked points at least at the list
    // head.
    EXPECT_EQ(a.collideLink.next, nullptr);
    EXPECT_EQ(ActorOfCollideLink(gCollisionObjectList.head.next), &b);
}

TEST_F(ActorLists, StillOnTheCollisionListIsNotLinkedAgain) {
    Actor a = {};
    AddActor(&a);
    // Takes the actor off the active list by hand and leaves its collision link alone, so the two
    // lists disagree when AddActor runs again. Each list has to be checked by its own link.
    a.activeLink = {};  // off the active list only
    gActorList.head.next = gActorList.head.prev = &gActorList.head;
    gActorList.count = 0;
    AddActor(&a);
    EXPECT_EQ(gCollisionObjectList.count, 1);
    EXPECT_EQ(gCollisionObjectList.head.next->next, &gCollisionObjectList.head);
}

TEST_F(ActorLists, RemovingUnlinksBothListsButNotTheDrawList) {
    Actor a = {}, b = {}, c = {};
    for (Actor* x : {&a, &b, &c}) AddActor(x);
    b.cameraDistSq = 1;
    SortActorForDraw(&b);
    RemoveActor(&b);
    EXPECT_EQ(ActiveOrder(), (std::vector<Actor*>{&c, &a}));
    EXPECT_EQ(gActorList.count, 2);
    EXPECT_EQ(gCollisionObjectList.count, 2);
    // The links must be nulled as well as bypassed: the second removal below has to find the actor
    // on no list and leave the counts at 2.
    EXPECT_EQ(b.activeLink.next, nullptr);
    EXPECT_EQ(b.collideLink.prev, nullptr);
    EXPECT_EQ(gDrawSortList.count, 1);  // rebuilt every tick, not touched here
    RemoveActor(&b);                    // on no list: nothing
    EXPECT_EQ(gActorList.count, 2);
    EXPECT_EQ(gCollisionObjectList.count, 2);
}

TEST_F(ActorLists, ResetEmptiesTheListsAndTheSnapshotCounts) {
    Actor a = {};
    AddActor(&a);
    SortActorForDraw(&a);
    {
        // The scope releases the mutex before the reset is called; std::mutex is not recursive, so
        // a reset that locks it too would otherwise hang.
        std::lock_guard<std::mutex> lock(gSnapshotMutex);
        gStageSnapshot.actorCount = 5;
        gRenderSnapshot.actorCount = 7;
    }
    ResetActorLists();
    EXPECT_EQ(FirstActiveActor(), nullptr);
    for (ActorList* l : {&gActorList, &gCollisionObjectList, &gDrawSortList}) {
        EXPECT_EQ(l->count, 0);
        // An empty list is a ring of one: the head points at itself both ways and is not null.
        EXPECT_EQ(l->head.next, &l->head);
        EXPECT_EQ(l->head.prev, &l->head);
    }
    EXPECT_EQ(gStageSnapshot.actorCount, 0u);
    EXPECT_EQ(gRenderSnapshot.actorCount, 0u);
}

TEST_F(ActorLists, BoundingRadiusReachesTheFarthestSphere) {
    struct Sphere {
        Vec3 centre;
        float radius;
        uint16_t flags;
    };
    // The radius is the largest of centre distance plus sphere radius. A relative centre (3, 4, 0)
    // is 5 away, plus 1 gives 6. The world position (130, 50, 200) is 30 from the actor at (100,
    // 50, 200), plus 5 gives 35. In the third case the spheres reach 2, 10 and 5 + 3 = 8, so 10
    // wins.
    struct Case {
        const char* what;
        std::vector<Sphere> spheres;
        float want;
    } cases[] = {
        {"one relative sphere", {{{3, 4, 0}, 1, 32}}, 6.0f},
        {"an absolute sphere 30 away", {{{130, 50, 200}, 5, kSphereWorldPosition}}, 35.0f},
        {"the largest of several", {{{0, 0, 0}, 2, 0}, {{0, -9, 0}, 1, 0}, {{104, 50, 203}, 3, kSphereWorldPosition}}, 10.0f},
        {"no spheres", {}, 0.0f},
    };
    for (const Case& c : cases) {
        Actor a = {};
        ActCol col = {};
        a.col = &col;
        a.position = {100, 50, 200};
        // Starts at an impossible value, so the case without spheres proves that 0 is really
        // written.
        a.radius = -1;
        for (size_t i = 0; i < c.spheres.size(); i++) {
            col.spheres[i].centre = c.spheres[i].centre;
            col.spheres[i].radius = c.spheres[i].radius;
            col.spheres[i].flags = c.spheres[i].flags;
        }
        col.sphereCount = (uint8_t)c.spheres.size();
        ComputeActorRadius(&a);
        EXPECT_FLOAT_EQ(a.radius, c.want) << c.what;
    }
}

TEST_F(ActorLists, BoundingRadiusCountsAtMostEightSpheres) {
    Actor a = {};
    ActCol col = {};
    a.col = &col;
    // The count claims far more spheres than are looked at. Index 7 is the last one used, and with
    // its centre at the origin it reaches 0 + 4.
    col.sphereCount = 200;
    col.spheres[7].radius = 4;
    ComputeActorRadius(&a);
    EXPECT_FLOAT_EQ(a.radius, 4.0f);
    Actor none = {};
    // Without a collision record the old radius is kept and a message is logged, unlike a record
    // with zero spheres, which gives 0.
    none.radius = 3;
    ComputeActorRadius(&none);
    EXPECT_FLOAT_EQ(none.radius, 3.0f);
    EXPECT_TRUE(log.Contains("ComputeActorRadius: actor has no collision spheres"));
}

// The model is a small tree: the root has two sprites, its child one, and the child's sibling one
// without a texture. That makes four sprites and takes the tree walk through both child and
// sibling links.
class ModelSprites : public WorldTest {
protected:
    FakeTexture narrow{16, 64}, wide{64, 8}, plain{32, 32};
    ModelNode *root, *child, *sibling;
    ObjectModel* model;
    void SetUp() override {
        WorldTest::SetUp();
        root = kit.Node("lamp");
        child = kit.Node("glow", 0, 200);
        sibling = kit.Node("spark");
        root->child = child;
        child->sibling = sibling;
        kit.AttachSprites(root, {Att(narrow.record(), 10, 11), Att(wide.record(), 5, 9)});
        kit.AttachSprites(child, {Att(plain.record(), 7, 7)});
        kit.AttachSprites(sibling, {Att(nullptr, 3, 3)});
        model = kit.Model("lamp.ndo", root);
    }
    static ModelSprite Att(TextureRecord* t, int16_t w, int16_t h) {
        // Starts with clear flags, so the size has not yet been fitted to the texture.
        ModelSprite s = {};
        s.texture = t;
        s.width = w;
        s.height = h;
        return s;
    }
};

TEST_F(ModelSprites, AddingAnActorMakesOneSpritePerAttachment) {
    Actor a = {};
    a.model = model;
    AddActor(&a);
    EXPECT_EQ(gSprites.count, 4u);
    Sprite* s0 = root->sprites[0].sprite;
    Sprite* s1 = root->sprites[1].sprite;
    Sprite* glow = child->sprites[0].sprite;
    Sprite* spark = sibling->sprites[0].sprite;
    ASSERT_TRUE(s0 && s1 && glow && spark);
    EXPECT_EQ(TagOf(s0), "Obj_Sprite");
    EXPECT_EQ(s0->texture, narrow.record());
    EXPECT_EQ(s0->r, 255);
    EXPECT_EQ(s0->b, 255);
    EXPECT_EQ(s0->alpha, 128);
    // Offsets are minus half the texture size, which centres the sprite: 16 by 64 gives -8 and
    // -32, and 64 by 8 gives -32 and -4.
    EXPECT_EQ(s0->offsetX, -8);
    EXPECT_EQ(s0->offsetY, -32);
    EXPECT_EQ(s1->offsetX, -32);
    EXPECT_EQ(s1->offsetY, -4);
    EXPECT_EQ(s0->flags, 0);
    EXPECT_EQ(glow->flags, kSpriteOnTop);  // its node is see-through
    EXPECT_EQ(spark->offsetX, 0);          // no texture found: nothing to centre on
    EXPECT_EQ(s0->position[0], 0.0f);
    // The on-top sprite goes behind every other one.
    EXPECT_EQ(SpriteOrder().back(), glow);
}

TEST_F(ModelSprites, SizesFitTheTextureOnceAcrossActors) {
    struct Want {
        ModelSprite* att;
        int16_t w, h;
    } want[] = {
        {&root->sprites[0], 20, 5},   // 16 wide doubles, 64 high halves (11 / 2)
        {&root->sprites[1], 2, 9},    // 64 wide halves, 8 high stays
        {&child->sprites[0], 7, 7},   // 32 stays
        {&sibling->sprites[0], 3, 3},
    };
    Actor a = {}, b = {};
    a.model = b.model = model;
    AddActor(&a);
    Sprite* first = root->sprites[0].sprite;
    // The fitted size is stored in the shared attachment, so the second actor must not fit it
    // again: the first one's 20 by 5 would become 40 by 2. The kSpriteSized flag marks it as done.
    AddActor(&b);
    for (const Want& w : want) {
        EXPECT_EQ(w.att->width, w.w);
        EXPECT_EQ(w.att->height, w.h);
        EXPECT_TRUE(w.att->flags & kSpriteSized);
    }
    // The second actor shares the model's sprites rather than leaving strays in the list.
    EXPECT_EQ(root->sprites[0].sprite, first);
    EXPECT_EQ(gSprites.count, 4u);
}

TEST_F(ModelSprites, RemovingUnlinksTheSpritesAndAddingRelinksThem) {
    Actor a = {};
    a.model = model;
    AddActor(&a);
    Sprite* s0 = root->sprites[0].sprite;
    // Removal takes the sprites off the list but leaves the records on their attachments, so
    // adding the actor again links the same records without a new allocation.
    RemoveActor(&a);
    EXPECT_EQ(gSprites.count, 0u);
    EXPECT_EQ(s0->next, nullptr);
    EXPECT_EQ(root->sprites[0].sprite, s0);
    EXPECT_EQ(TagOf(s0), "Obj_Sprite");  // unlinked, not freed
    AddActor(&a);
    EXPECT_EQ(root->sprites[0].sprite, s0);
    EXPECT_EQ(gSprites.count, 4u);
}

TEST_F(ModelSprites, FreeingWithTheFlagFreesTheRecords) {
    CreateModelSprites(root);
    Sprite* s0 = root->sprites[0].sprite;
    // The second argument asks for the records to be freed as well as unlinked. The attachments
    // must then be nulled, or the next use of the model would pick up a dead record.
    FreeModelSprites(root, 1);
    EXPECT_EQ(gSprites.count, 0u);
    EXPECT_EQ(root->sprites[0].sprite, nullptr);
    EXPECT_EQ(sibling->sprites[0].sprite, nullptr);
    // An empty tag is how these tests recognise a freed block.
    EXPECT_EQ(TagOf(s0), "");
}

TEST_F(ModelSprites, DeletingAnActorFreesEverythingItOwns) {
    // Comes from the pool and not the stack, because DeleteActor frees the actor itself too.
    auto* a = static_cast<Actor*>(Jalloc(sizeof(Actor), 1, "Scenery"));
    a->model = model;
    ActorAddComponents(a, kCompAll);
    a->planes = static_cast<CollisionTriangle*>(Jalloc(64, 1, "Obj_Planes"));
    // The addresses are noted before the delete, as the actor's fields can't be read once it is
    // gone.
    std::vector<void*> blocks = {a, a->beh, a->col, a->shad, a->stats, a->planes};
    AddActor(a);
    Sprite* s0 = root->sprites[0].sprite;
    DeleteActor(a);
    for (void* p : blocks) EXPECT_EQ(TagOf(p), "") << p;
    EXPECT_EQ(TagOf(s0), "");
    EXPECT_EQ(root->sprites[0].sprite, nullptr);
    EXPECT_EQ(gActorList.count, 0);
    EXPECT_EQ(gCollisionObjectList.count, 0);
    EXPECT_EQ(gSprites.count, 0u);
    // Sprites are numbered per node, so the count starts again at 0 for glow and spark.
    EXPECT_TRUE(log.Contains("Freeing sprite 0 from lamp"));
    EXPECT_TRUE(log.Contains("Freeing sprite 1 from lamp"));
    EXPECT_TRUE(log.Contains("Freeing sprite 0 from glow"));
    EXPECT_TRUE(log.Contains("Freeing sprite 0 from spark"));
}

TEST_F(ModelSprites, FreeingSpriteRecordsOfListedSpritesLeavesNoDeadRecordInTheList) {
    Actor keep = {};
    keep.model = model;
    AddActor(&keep);
    // The sprites are still linked when their records go, so they must leave the list first;
    // otherwise the next walk would run through freed memory.
    FreeModelSpriteRecords(root);
    EXPECT_EQ(gSprites.count, 0u);
    EXPECT_EQ(gSprites.head.next, &gSprites.head);
}

TEST_F(ActorLists, FreeingComponentsByMask) {
    Actor a = {};
    ActorAddComponents(&a, kCompAll);
    ActBeh* beh = a.beh;
    Act_Stats* stats = a.stats;
    // 30 is 2 + 4 + 8 + 16. Bit 1 is clear, and it is the one that would free beh.
    FreeActorComponents(&a, 30);  // all but the motion record
    EXPECT_EQ(a.beh, beh);
    // Compares just the start of the tag, since a running number follows it.
    EXPECT_EQ(TagOf(beh).rfind("ActBeh", 0), 0u);
    EXPECT_FALSE(a.col || a.anim || a.shad || a.stats);
    EXPECT_EQ(TagOf(stats), "");
    // The first call nulled the pointers it freed, so the same mask again must not free anything
    // twice.
    FreeActorComponents(&a, 30);  // nothing left to free
    FreeActorComponents(&a, kFreeAllComponents);
    EXPECT_EQ(a.beh, nullptr);
}

}  // namespace
