// The broadphase Bullet uses: one bounding-volume tree per layer and role (moved by the
// simulation or not), so objects whose layers ignore each other (the notes in the cash box)
// never meet in a tree query. A moving object's box is looked up only in the trees of the layers
// its layer collides with, and only in the moving trees unless it moves by itself; pairs the
// layer filter would throw away are never made. Ray and sweep tests made for one body (its
// continuous collision) skip the trees it cannot collide with. Engine-private.
#pragma once
#include <btBulletCollisionCommon.h>

#include <cstdint>

namespace physics {

struct LayeredProxy;

// Role of a Bullet object as the broadphase and the layer filter read it, from its user indexes
// (user index = layer, user index 2 = these flags).
constexpr int kFlagDynamic = 1, kFlagSolid = 2;

// Whether two objects, by layer and role, may ever make a pair (what the layer filter allows).
bool MayPair(const btCollisionObject* a, const btCollisionObject* b);

class LayeredBroadphase : public btBroadphaseInterface {
public:
    // Grows an object's tree box beyond its own box, so small motions need no tree update.
    static constexpr float kMargin = 0.05f;

    explicit LayeredBroadphase(btOverlappingPairCache* cache);
    ~LayeredBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    // Drops the pairs whose tree boxes stopped overlapping.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return cache_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return cache_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // The object the next ray tests are made for (null: for nobody, every tree is searched).
    void SetCaster(const btCollisionObject* caster) { caster_ = caster; }

    // Statistics: tree queries and the pairs they offered to the pair cache, since the start.
    std::uint64_t queries() const { return queries_; }
    std::uint64_t offered() const { return offered_; }

private:
    struct Offer;
    // Trees: 2 * layer for objects that do not move by themselves, 2 * layer + 1 for dynamic
    // ones, kInert for objects that never pair (no contact shape).
    static constexpr int kInert = 64, kTrees = 65;
    static int TreeOf(const btCollisionObject* o);
    // Trees of the objects that may pair with an object in `tree` (bits, for the trees < 64).
    std::uint64_t Partners(int tree);
    void Query(LayeredProxy* p);

    btOverlappingPairCache* cache_;
    btDbvt trees_[kTrees];
    std::uint64_t filled_ = 0;  // bit k: tree k (< 64) has objects
    std::uint64_t partners_[64] = {};
    std::uint32_t matrixSeen_ = 0;
    int nextId_ = 1;
    btNodeStack stack_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    const btCollisionObject* caster_ = nullptr;
    bool moved_ = false;
    std::uint64_t queries_ = 0, offered_ = 0;
};

}  // namespace physics
