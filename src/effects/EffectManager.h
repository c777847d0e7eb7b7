// The colour theme: RandomOneColor picks one of nine palettes and starts a blend of the floor
// material, the ring image and the camera background towards the palette's next colour; the blend
// runs on real frame time and ends when the floor reaches the target. ShowPart restarts `partc`.
#pragma once
#include <memory>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/particles.h"
#include "platform/ui.h"

class EffectManager : public Component {
    COMPONENT(EffectManager)
public:
    static inline EffectManager* instance = nullptr;

    std::vector<Color> randomColorList, Map1, Map2, Map3, Map4, Map5, Map6, Map7, Map8;
    Ref<MeshRenderer> floorMesh;
    std::shared_ptr<Material> floorMat;
    Ref<GameObject> partc;
    bool changeTime = false;
    int aimIndex = 0;
    Ref<Camera> cam;
    Ref<Image> crricle;
    bool firstin = false;
    std::vector<Color> currentColorList;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void RandomOneColor(int map);
    void ShowPart();

    static void Reflect(TypeBuilder<EffectManager>& t);

private:
    bool Blend();  // one frame of the blend; false when it could not run
};

// Sets the start colour of every particle system in `parts`.
class SetPartColor : public Component {
    COMPONENT(SetPartColor)
public:
    std::vector<Ref<ParticleSystem>> parts;
    void SetColor(Color colour);
    static void Reflect(TypeBuilder<SetPartColor>& t);
};

// A constant spinner: a UI image turns clockwise on screen at `speed` degrees per second about z;
// anything else spins fast about its own y axis.
class AutoRotate : public Component {
    COMPONENT(AutoRotate)
public:
    float speed = 150;
    bool img = false;
    Vector3 rrr{};

    void Awake() override;
    void Update() override;
    static void Reflect(TypeBuilder<AutoRotate>& t);
};
