// Tarnwick::Pooling::TemplateCollection: a data asset listing templates, from which a spawner
// in COLLECTION mode draws one at random for each spawn.
#pragma once
#include <vector>

#include "platform/object.h"
#include "platform/random.h"

namespace Tarnwick::Pooling {

class TemplateCollection {
public:
    std::vector<Ref<GameObject>> collection;

    int Count() const { return static_cast<int>(collection.size()); }
    // A template at a uniform index; none when the collection is empty.
    GameObject* Random() const {
        if (collection.empty()) return nullptr;
        return collection[static_cast<std::size_t>(::Random::Range(0, Count()))].get();
    }
    // The template at index modulo the count.
    GameObject* Get(int index) const {
        if (collection.empty()) return nullptr;
        int n = Count();
        return collection[static_cast<std::size_t>(((index % n) + n) % n)].get();
    }
};

}  // namespace Tarnwick::Pooling
