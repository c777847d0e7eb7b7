// The slice game's progress: what the cuts of this level earned (up to 50 an object) and the
// persisted "xp" it pours into when the level is passed.
#pragma once
#include "platform/engine.h"
#include "platform/template_kit.h"

namespace Carvelon {

class HPManager : public TemplateKit::Behaviour {
    COMPONENT(Carvelon::HPManager)
public:
    static inline HPManager* instance = nullptr;
    static constexpr int XpForSlicedObject = 50;
    static constexpr const char* XpKey = "xp";

    static inline int currentProgress = 0;
    static inline int maxProgress = 0;
    bool pouring = false;

    void Awake() override;

    // What a cut shown as left/right earns: 50 for an even cut, less the further apart.
    static int ProgressFor(int left, int right);
    void AddProgress(int amount);

    static void Reflect(TypeBuilder<HPManager>& t);

protected:
    void Destroyed() override;

private:
    Co Pour();
};

}  // namespace Carvelon
