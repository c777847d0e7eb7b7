// A banknote's face: the renderer of its index and the value that goes with it.
#include "sidegames/HandMoney.h"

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
