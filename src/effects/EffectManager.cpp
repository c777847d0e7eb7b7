// Palette blending, particle recolouring and the spinner.
#include "effects/EffectManager.h"

#include "platform/particles.h"
#include "platform/time.h"

// Blends the floor, the ring image and the camera background towards a palette colour, and adds
// two small components, a particle recolourer and a spinner. RandomOneColor chooses the palette
// and target index and raises changeTime; Update then calls Blend until the floor is close enough
// to clear the flag. Awake takes floorMat from the floor mesh, and without a material the blend
// cannot run.
void EffectManager::Awake() {
    instance = this;
    if (floorMesh) floorMat = floorMesh->material();
}

void EffectManager::OnDestroy() {
    // Leaves the pointer alone if another manager has since taken over.
    if (instance == this) instance = nullptr;
}

// No random draw: the first call aims at the palette's last colour and later ones step on and
// wrap, so five colours go 4, 0, 1, 2. The index carries over when the palette changes.
void EffectManager::RandomOneColor(int map) {
    switch (map) {
        case 1:
            currentColorList = randomColorList;
            break;
        case 2:
            currentColorList = Map4;
            break;
        case 3:
            currentColorList = Map3;
            break;
        case 4:
            currentColorList = Map1;
            break;
        case 5:
            currentColorList = Map2;
            break;
        case 6:
            currentColorList = Map5;
            break;
        case 7:
            currentColorList = Map6;
            break;
        case 8:
            currentColorList = Map7;
            break;
        case 9:
            currentColorList = Map8;
            break;
        default:
            break;  // keep the palette in use
    }
    const int count = static_cast<int>(currentColorList.size());
    if (!firstin) {
        aimIndex = count - 1;
        firstin = true;
    } else {
        ++aimIndex;
        if (aimIndex > count - 1) aimIndex = 0;
    }
    changeTime = true;
}

void EffectManager::ShowPart() {
    if (!partc) return;
    // Switching off first matters: activating an already active object would change nothing.
    partc->SetActive(false);
    partc->SetActive(true);
}

void EffectManager::Update() {
    if (changeTime) Blend();  // a failed frame keeps changeTime and tries again next frame
}

bool EffectManager::Blend() {
    // Also catches an empty palette, where no index is valid.
    if (aimIndex < 0 || aimIndex >= static_cast<int>(currentColorList.size())) return false;
    // At 60 frames a second t is 0.11; the clamp stops a frame longer than about 0.15 s from
    // overshooting.
    const float t = mathf::Clamp01(Time::unscaledDeltaTime() * 6.6f);
    const Color target = currentColorList[static_cast<std::size_t>(aimIndex)];
    if (!floorMat) return false;
    floorMat->color = Color::Lerp(floorMat->color, target, t);
    if (!crricle) return false;
    crricle->color = Color::Lerp(crricle->color, target, t);
    if (!cam) return false;
    const Color bg = cam->backgroundColor;
    // The background aims at 40% of the target's brightness, 0.5 becoming 0.2, and at full
    // opacity.
    cam->backgroundColor = Color{mathf::Lerp(bg.r, target.r * 0.4f, t), mathf::Lerp(bg.g, target.g * 0.4f, t),
                                 mathf::Lerp(bg.b, target.b * 0.4f, t), mathf::Lerp(bg.a, 1.0f, t)};
    const Color d = floorMat->color - target;
    // Lerp closes in without quite arriving, so a distance under 0.00001 counts as there. Only the
    // floor is measured.
    if (d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f) changeTime = false;
    return true;
}

void EffectManager::Reflect(TypeBuilder<EffectManager>& t) {
    t.Field("changeTime", &EffectManager::changeTime)
        .Field("aimIndex", &EffectManager::aimIndex)
        .Field("firstin", &EffectManager::firstin)
        .Method("RandomOneColor", &EffectManager::RandomOneColor)
        .Method("ShowPart", &EffectManager::ShowPart);
}
REGISTER_TYPE(EffectManager);

void SetPartColor::SetColor(Color colour) {
    for (const Ref<ParticleSystem>& p : parts)
        if (p) p->SetStartColor(colour);
}

void SetPartColor::Reflect(TypeBuilder<SetPartColor>& t) { t.Method("SetColor", &SetPartColor::SetColor); }
REGISTER_TYPE(SetPartColor);

// The axis is fixed here; changing img later alters the rate but not the axis.
void AutoRotate::Awake() { rrr = img ? Vector3{0, 0, 1} : Vector3{0, 1, 0}; }

void AutoRotate::Update() {
    // `speed` applies to images alone.
    const float rate = img ? -speed : 8500.0f;
    transform()->Rotate(rrr * (Time::deltaTime() * rate));
}

void AutoRotate::Reflect(TypeBuilder<AutoRotate>& t) {
    t.Field("speed", &AutoRotate::speed).Field("img", &AutoRotate::img);
}
REGISTER_TYPE(AutoRotate);
