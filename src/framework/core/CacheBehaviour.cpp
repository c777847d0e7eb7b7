// Component cache of Tarnwick::CacheBehaviour.
#include "framework/core/CacheBehaviour.h"

#include "platform/log.h"

namespace Tarnwick {

// Fetches the transform lazily and looks up other components once per type. A component that was
// not found is stored as well, so its type counts as cached and is not searched for again.
Transform* CacheBehaviour::CachedTransform() {
    if (!cachedTransform) cachedTransform = transform();
    return cachedTransform.get();
}

void CacheBehaviour::Cache(const ComponentType& type) {
    if (IsCached(type)) {
        Log::Warning(name() + " is already caching an object of type " + type.name);
        return;
    }
    cache.emplace_back(&type, type.find(gameObject()));
}

void CacheBehaviour::Reflect(TypeBuilder<CacheBehaviour>& t) { t.Field("debug", &CacheBehaviour::debug); }

}  // namespace Tarnwick
