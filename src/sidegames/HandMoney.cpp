// A banknote's face: the renderer of its index and the value that goes with it.
#include "sidegames/HandMoney.h"

#include <new>

namespace {

// Room for every note of a play and of the demonstration, with those still dropping.
constexpr std::size_t kSlots = 128;
alignas(HandMoney) unsigned char g_storage[kSlots][sizeof(HandMoney)];
std::size_t g_free[kSlots];  // indices of free slots; the first g_freeCount are free
std::size_t g_freeCount = 0;
bool g_ready = false;

void Ready() {
    if (g_ready) return;
    g_ready = true;
    for (std::size_t i = 0; i < kSlots; ++i) g_free[i] = kSlots - 1 - i;
    g_freeCount = kSlots;
}

bool InStorage(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return b >= &g_storage[0][0] && b < &g_storage[0][0] + sizeof g_storage;
}

}  // namespace

void* HandMoney::operator new(std::size_t size) {
    Ready();
    if (size != sizeof(HandMoney) || g_freeCount == 0) return ::operator new(size);
    return g_storage[g_free[--g_freeCount]];
}

void HandMoney::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!InStorage(p)) {
        ::operator delete(p, size);
        return;
    }
    const auto offset = static_cast<std::size_t>(static_cast<unsigned char*>(p) - &g_storage[0][0]);
    g_free[g_freeCount++] = offset / sizeof(HandMoney);
}

int HandMoney::通过Index获得面值(int index) {
    static constexpr int kValues[kFaces] = {1,   2,    5,    10,   20,    50,    100,  200,
                                            500, 1000, 2000, 5000, 10000, 20000, 50000};
    return index >= 2 && index <= kFaces ? kValues[index - 1] : 1;
}

void HandMoney::Init(int index) {
    for (std::size_t i = 0; i < meshRenderers.size(); ++i)
        if (MeshRenderer* r = meshRenderers[i].get()) r->SetEnabled(static_cast<int>(i) + 1 == index);
    value = 通过Index获得面值(index);
}

void HandMoney::Reflect(TypeBuilder<HandMoney>& t) {
    t.Field("meshRenderers", &HandMoney::meshRenderers)
        .Field("value", &HandMoney::value)
        .Field("tril", &HandMoney::tril)
        .Method("Init", &HandMoney::Init)
        .Static("通过Index获得面值", &HandMoney::通过Index获得面值);
}

REGISTER_TYPE(HandMoney);
