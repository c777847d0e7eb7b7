// Tarnwick::Collections::Collection<T>: a data asset holding a list of elements, with random and
// wrapped-index picks.
#pragma once
#include <cstddef>
#include <random>
#include <vector>

#include "framework/core/data_asset.h"
#include "platform/random.h"

namespace Tarnwick::Collections {

template <class T>
class Collection : public DataAsset {
public:
    std::vector<T> collection;

    int Count() const { return static_cast<int>(collection.size()); }
    // An element at a uniform index below the count (the game's random generator); T{} when empty.
    T Random() const {
        if (collection.empty()) return T{};
        return collection[static_cast<std::size_t>(::Random::Range(0, Count()))];
    }
    // The same with the caller's generator (a standard uniform random bit generator).
    template <class G>
    T GetRandom(G& generator) const {
        if (collection.empty()) return T{};
        std::uniform_int_distribution<std::size_t> pick(0, collection.size() - 1);
        return collection[pick(generator)];
    }
    // The element at `index` modulo the count (negative indices wrap too); T{} when empty.
    T Get(int index) const {
        if (collection.empty()) return T{};
        int n = Count();
        return collection[static_cast<std::size_t>(((index % n) + n) % n)];
    }
    // First position of the element, or -1.
    int Index(const T& element) const {
        for (std::size_t i = 0; i < collection.size(); ++i)
            if (collection[i] == element) return static_cast<int>(i);
        return -1;
    }
    bool Contains(const T& element) const { return Index(element) >= 0; }
};

}  // namespace Tarnwick::Collections
