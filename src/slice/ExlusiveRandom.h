// ExlusiveRandom: hands out every element once before any repeats. The first pass follows the
// array's order; each later pass follows a fresh in-place shuffle.
#pragma once
#include <utility>
#include <vector>

#include "platform/random.h"

namespace Carvelon {

template <class T>
class ExlusiveRandom {
public:
    ExlusiveRandom() = default;
    explicit ExlusiveRandom(std::vector<T> items) : elements(std::move(items)) {}

    std::vector<T> elements;
    int nextIndex = 0;

    // The next element (a default T when there are none).
    T GetNext() {
        if (elements.empty()) return T{};
        if (nextIndex >= static_cast<int>(elements.size())) {
            Shuffle();
            nextIndex = 0;
        }
        return elements[static_cast<std::size_t>(nextIndex++)];
    }

private:
    // Fisher-Yates from the last position down: position n - 1 swaps with one below n.
    void Shuffle() {
        for (int n = static_cast<int>(elements.size()); n > 1; --n)
            std::swap(elements[static_cast<std::size_t>(n - 1)],
                      elements[static_cast<std::size_t>(Random::Range(0, n))]);
    }
};

}  // namespace Carvelon
