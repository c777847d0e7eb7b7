// One banknote of the count-money game, held in a hand or flying between them. The note carries
// one renderer per face value, exactly one of them enabled, and the trail shown while it flies.
// A note's component is made again each time the game reuses its object, so its storage comes
// from a fixed block of slots (the heap only once every slot is taken).
#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"

class HandMoney : public Component {
    COMPONENT(HandMoney)
public:
    static constexpr int kFaces = 15;

    std::vector<Ref<MeshRenderer>> meshRenderers;  // one per face index 1 ... 15, at 0 ... 14
    int value = 1;                                 // the face value
    Ref<GameObject> tril;                          // the trail, shown while the note flies

    // Shows face `index` (renderer index - 1) and takes its value; indices outside 1 ... 15
    // show no face and are worth 1.
    void Init(int index);

    // Face values by index: 1 2 5 10 20 50 100 200 500 1000 2000 5000 10000 20000 50000;
    // below 2 or above 15 gives 1.
    static int 通过Index获得面值(int index);

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    static void Reflect(TypeBuilder<HandMoney>& t);
};
