// The layered broadphase: per layer and role a Bullet bounding-volume tree of margin-grown
// boxes; queries only in the trees a layer can pair with; pairs dropped once their tree boxes
// part.
#include "engine/physics/broadphase.h"

#include "engine/physics/world.h"

namespace physics {

// Finds pairs of objects whose grown boxes overlap, using separate trees for the resting and
// moving objects of each layer and one more for inert objects. createProxy and setAabb place a box
// in its tree and at once query the trees that can hold partners, offering what they meet to the
// pair cache. calculateOverlappingPairs later only removes pairs. Partners says which trees a tree
// can pair with and filled_ which of them hold leaves, so a query visits just the trees in both
// sets.
struct LayeredProxy : btBroadphaseProxy {
    // The proxy's node in trees_[tree]; its volume is the grown box, while m_aabbMin and m_aabbMax
    // keep the exact one.
    btDbvtNode* leaf = nullptr;
    int tree = 0;
};

// Offers every leaf it meets, but the querying one, to the pair cache.
struct LayeredBroadphase::Offer : btDbvt::ICollide {
    LayeredBroadphase* bp;
    LayeredProxy* self;
    void Process(const btDbvtNode* n) override {
        auto* other = static_cast<LayeredProxy*>(n->data);
        // A moving object whose layer collides with itself searches its own tree and meets its own
        // leaf there.
        if (other == self) return;
        ++bp->offered_;
        bp->cache_->addOverlappingPair(self, other);
    }
};

namespace {

struct RayTester : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit RayTester(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* n) override { callback.process(static_cast<btBroadphaseProxy*>(n->data)); }
};

struct AabbTester : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit AabbTester(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* n) override { callback.process(static_cast<btBroadphaseProxy*>(n->data)); }
};

// Drops pairs whose tree boxes no longer overlap.
struct Parted : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        return !Intersect(static_cast<LayeredProxy*>(pair.m_pProxy0)->leaf->volume,
                          static_cast<LayeredProxy*>(pair.m_pProxy1)->leaf->volume);
    }
};

}  // namespace

// Holds the same rule as Partners for single objects: both solid, at least one moving, and layers
// that collide.
bool MayPair(const btCollisionObject* a, const btCollisionObject* b) {
    int fa = a->getUserIndex2(), fb = b->getUserIndex2();
    if (!(fa & kFlagSolid) || !(fb & kFlagSolid)) return false;
    if (!((fa | fb) & kFlagDynamic)) return false;  // two objects that never move by themselves
    return S().Collide(a->getUserIndex(), b->getUserIndex());
}

LayeredBroadphase::LayeredBroadphase(btOverlappingPairCache* cache) : cache_(cache) {}

LayeredBroadphase::~LayeredBroadphase() = default;

// Even numbers hold resting objects and odd ones moving objects: layer 3 gives 6 or 7. Objects
// that are not solid or have a layer outside 0 to 31 go to kInert.
int LayeredBroadphase::TreeOf(const btCollisionObject* o) {
    int flags = o->getUserIndex2(), layer = o->getUserIndex();
    if (!(flags & kFlagSolid) || layer < 0 || layer >= 32) return kInert;
    return 2 * layer + ((flags & kFlagDynamic) ? 1 : 0);
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                  void* userPtr, int group, int mask, btDispatcher*) {
    auto* p = new LayeredProxy;
    p->m_clientObject = userPtr;
    p->m_collisionFilterGroup = group;
    p->m_collisionFilterMask = mask;
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    p->m_uniqueId = nextId_++;
    // Chosen once, here; the other methods rely on p->tree, so an object whose layer or flags
    // change stays in its old tree until it gets a new proxy.
    p->tree = TreeOf(static_cast<const btCollisionObject*>(userPtr));
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    v.Expand(btVector3(kMargin, kMargin, kMargin));
    p->leaf = trees_[p->tree].insert(v, p);
    if (p->tree < 64) filled_ |= 1ull << p->tree;
    // Has to follow the insertion, because Query reads the volume of p->leaf.
    Query(p);
    return p;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<LayeredProxy*>(proxy);
    btDbvt& tree = trees_[p->tree];
    tree.remove(p->leaf);
    if (p->tree < 64 && !tree.m_root) filled_ &= ~(1ull << p->tree);
    // The cached pairs point to the proxy, so they must go before it is deleted.
    cache_->removeOverlappingPairsContainingProxy(p, dispatcher);
    delete p;
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
    auto* p = static_cast<LayeredProxy*>(proxy);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // While the exact box stays inside the grown one, neither the tree nor the pairs need work;
    // this is what the margin buys.
    if (p->leaf->volume.Contain(v)) return;
    v.Expand(btVector3(kMargin, kMargin, kMargin));
    trees_[p->tree].update(p->leaf, v);
    moved_ = true;
    Query(p);
}

std::uint64_t LayeredBroadphase::Partners(int tree) {
    if (tree >= 64) return 0;
    // The table is rebuilt only when the layer matrix has a new version; other calls just read it.
    if (matrixSeen_ != S().matrixVersion) {
        matrixSeen_ = S().matrixVersion;
        for (int t = 0; t < 64; ++t) {
            std::uint32_t layers = S().collide[t / 2];
            std::uint64_t bits = 0;
            for (int l = 0; l < 32; ++l) {
                if (!(layers >> l & 1u)) continue;
                // If layer 0 collides only with layer 2, tree 0 (resting) gets bit 5, and tree 1
                // (moving) gets bits 4 and 5. Two resting objects are thus never searched against
                // each other.
                bits |= 1ull << (2 * l + 1);         // moving objects of that layer
                if (t & 1) bits |= 1ull << (2 * l);  // and, for a moving one, the others too
            }
            partners_[t] = bits;
        }
    }
    return partners_[tree];
}

void LayeredBroadphase::Query(LayeredProxy* p) {
    std::uint64_t bits = Partners(p->tree) & filled_;
    Offer offer;
    offer.bp = this;
    offer.self = p;
    // Each turn takes the lowest set bit as the tree number and then clears it, so empty and
    // unrelated trees cost nothing.
    for (; bits; bits &= bits - 1) {
        int t = __builtin_ctzll(bits);
        ++queries_;
        trees_[t].collideTVNoStackAlloc(trees_[t].m_root, p->leaf->volume, stack_, offer);
    }
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    std::uint64_t bits = filled_;
    bool inert = true;
    // With a caster set, the ray visits only trees its layer and role can pair with and leaves out
    // the inert tree. Without one it visits all filled trees and the inert one, which has no bit
    // in filled_ and needs its own call below.
    if (caster_) {
        bits = Partners(TreeOf(caster_)) & filled_;
        inert = false;
    }
    RayTester tester(callback);
    for (; bits; bits &= bits - 1) {
        int t = __builtin_ctzll(bits);
        trees_[t].rayTestInternal(trees_[t].m_root, rayFrom, rayTo, callback.m_rayDirectionInverse,
                                  callback.m_signs, callback.m_lambda_max, aabbMin, aabbMax, rayStack_,
                                  tester);
    }
    if (inert)
        trees_[kInert].rayTestInternal(trees_[kInert].m_root, rayFrom, rayTo, callback.m_rayDirectionInverse,
                                       callback.m_signs, callback.m_lambda_max, aabbMin, aabbMax, rayStack_,
                                       tester);
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    AabbTester tester(callback);
    btDbvtVolume v = btDbvtVolume::FromMM(aabbMin, aabbMax);
    // Applies no layer filter and includes the inert tree; the leaves are matched by their grown
    // boxes.
    for (btDbvt& tree : trees_) tree.collideTVNoStackAlloc(tree.m_root, v, stack_, tester);
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // New pairs were already added by Query, so this step only looks for parted ones, and boxes
    // part only after a leaf was moved.
    if (!moved_) return;
    moved_ = false;
    Parted parted;
    cache_->processAllOverlappingPairs(&parted, dispatcher);
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    btDbvtVolume all;
    for (const btDbvt& tree : trees_) {
        if (!tree.m_root) continue;
        // The first filled tree supplies the starting box; merging into an unset one would read
        // values never written.
        if (any)
            Merge(all, tree.m_root->volume, all);
        else
            all = tree.m_root->volume;
        any = true;
    }
    // With no leaves at all the result is a single point at the origin.
    if (!any) all = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = all.Mins();
    aabbMax = all.Maxs();
}

}  // namespace physics
