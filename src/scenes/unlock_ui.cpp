// The note pictures of the unlock bar, painted in code, and the bar itself.
#include "scenes/unlock_ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/fly_assets.h"
#include "line/LevelRules.h"
#include "meta/UnlockBar.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "scenes/line_assets.h"
#include "scenes/seal_sprites.h"

namespace {

using UI::RectOf;

// Paints one banknote picture per level and seal value, and assembles the bar that shows them.
// RegisterPictures puts two things under one path: a sprite factory that ends in NotePicture, and
// an object template whose icon loads that same sprite. Build makes sure the registrations exist,
// creates the slots, fill bar and stars, and hands their pointers to the UnlockBar component,
// which holds them from then on. This ladder drives both registration and the bar's value list, so
// a value added here reaches both. The lists Build fills are matched by position, so their order
// matters.
constexpr int kLadder[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr int kPictureW = 128, kPictureH = 80;

// A note: rounded corners, a darker frame, a light oval in the middle, the denomination on top.
std::shared_ptr<Sprite> NotePicture(int level, int value) {
    auto tex = std::make_shared<Texture>(kPictureW, kPictureH);
    tex->name = "u_" + std::to_string(value);
    // Multiplied in 64 bits because 50000 times a factor above 42949 no longer fits an int. The
    // product is then capped at 50000 for the colour lookup, so larger denominations share the
    // colour of 50000.
    const std::int64_t printed = static_cast<std::int64_t>(value) * LevelRules::For(level).printFactor;
    const Color face = line_assets::FaceColor(static_cast<int>(std::min<std::int64_t>(printed, 50000)));
    Color frame = face * 0.6f, oval = Color::Lerp(face, Color::white(), 0.55f);
    frame.a = oval.a = 1;
    const float W = kPictureW, H = kPictureH, r = 12;
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x) {
            // Samples at the pixel centre, which keeps the left and right sides, and the top and
            // bottom, symmetric.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The nearest point of the rectangle shrunk by r. Distance from it gives the rounded
            // outline: pixel (0,0) lies about 16.3 away, so edge is about -4.3 and it is cleared,
            // while pixel (4,4) lies about 10.6 away and stays.
            const float cx = std::clamp(px, r, W - r), cy = std::clamp(py, r, H - r);
            const float edge = r - std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
            if (edge < 0) {
                tex->SetPixel(x, y, Color::clear());
                continue;
            }
            const float inset = std::min({px, py, W - px, H - py});
            const float ox = (px - W * 0.5f) / (W * 0.3f), oy = (py - H * 0.5f) / (H * 0.36f);
            // The frame wins over the oval, and the oval over the plain face. The oval's half axes
            // are 38.4 and 28.8 pixels, so on the middle row x = 30 is still inside it and x = 24
            // is already face.
            Color c = inset < 6 ? frame : (ox * ox + oy * oy < 1 ? oval : face);
            // Softens only the rounded corners: alpha runs from 0.5 at the outline to 1 half a
            // pixel inside. On a straight side the outermost pixel has edge 0.5 and is fully
            // opaque.
            c.a = std::min(1.0f, edge + 0.5f);
            tex->SetPixel(x, y, c);
        }
    // Painted after the pixel loop, which would otherwise overwrite the text, and before the
    // texture is moved into the sprite.
    UI::PaintText(*tex, Rect{6, 6, W - 12, H - 12}, seal_sprites::Label(level, value), Color::white(), 48, 3,
                  Color{0.12f, 0.12f, 0.16f, 1});
    auto sprite = Sprite::Create(std::move(tex), Rect{0, 0, W, H});
    sprite->name = "u_" + std::to_string(value);
    return sprite;
}

Text* Label(const std::string& name, Transform* parent, Vector2 size, Vector2 at, const std::string& text,
            int fontSize, Color color) {
    return UI::CreateLabel(name, parent, size, at, text, fontSize, color);
}

}  // namespace

namespace unlock_ui {

void RegisterPictures() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int level = 1; level <= LevelRules::kLevels; ++level)
        for (int value : kLadder) {
            const std::string path = UnlockBar::PicturePath(level, value);
            // Level and value are captured by copy, so the factory does not depend on the loop
            // variables after this pass.
            Resources::Register<Sprite>(path, [level, value] { return NotePicture(level, value); });
            Resources::RegisterTemplate(
                path,
                [path](GameObject* root) {
                    auto* rect = RectOf(root->transform());
                    rect->SetSizeDelta({132, 82});
                    GameObject* icon = GameObject::CreateWith<RectTransform>("icon", rect);
                    RectOf(icon->transform())->Stretch();
                    auto* image = icon->AddComponent<Image>();
                    image->sprite = Resources::LoadShared<Sprite>(path);
                    image->raycastTarget = false;
                    icon->AddComponent<Animator>()->controller = AnimatorController::FlyIcon();
                },
                [] { return std::make_unique<RectTransform>(); });
        }
}

UnlockBar* Build(RectTransform* lineInterface, Transform* flyParent, int level) {
    if (!lineInterface) return nullptr;
    RegisterPictures();
    fly_assets::RegisterAll();
    // Pictures are registered only for levels 1 to kLevels, so an out-of-range level takes the
    // nearest one that has them.
    level = std::clamp(level, 1, LevelRules::kLevels);

    // Centres five slots on the bar: their x positions are -184, -92, 0, 92 and 184.
    constexpr float kStep = 92, kFirstX = -2 * kStep;
    Image* back = UI::CreateImage("UnlockBar", lineInterface, {484, 128}, Color{0.08f, 0.1f, 0.16f, 0.55f},
                                  UI::RoundedSprite(Color::white(), 22));
    back->type = Image::Type::Sliced;
    back->raycastTarget = false;
    RectTransform* bar = RectOf(back);
    bar->SetAnchors({0, 1}, {0, 1});
    bar->SetAnchoredPosition({514, -297});
    auto* unlock = bar->gameObject()->AddComponent<UnlockBar>();

    for (int i = 0; i < UnlockBar::kSlots; ++i) {
        GameObject* slotGo = GameObject::CreateWith<RectTransform>("Slot_" + std::to_string(i + 1), bar);
        auto* slot = RectOf(slotGo->transform());
        slot->SetSizeDelta({86, 86});
        slot->SetAnchoredPosition({kFirstX + kStep * static_cast<float>(i), 12});
        slot->SetLocalScale({0.85f, 0.85f, 0.85f});
        Image* note = UI::CreateImage("Note", slot, {86, 54}, Color::white());
        note->raycastTarget = false;
        // One note and one check mark are appended per slot, so index i in images and rightMarks
        // means the same slot.
        unlock->images.emplace_back(note);
        Text* check = Label("Check", slot, {50, 50}, {30, -30}, "✔", 40, Color::FromBytes(110, 235, 110));
        check->gameObject()->SetActive(false);
        unlock->rightMarks.emplace_back(check->gameObject());
    }

    Image* track = UI::CreateImage("FillBack", bar, {4 * kStep + 20, 14}, Color{0, 0, 0, 0.45f},
                                   UI::RoundedSprite(Color::white(), 7));
    track->type = Image::Type::Sliced;
    track->raycastTarget = false;
    RectOf(track)->SetAnchoredPosition({0, -46});
    Image* fill = UI::CreateImage("Fill", bar, {4 * kStep + 20, 14}, Color::FromBytes(255, 214, 70),
                                  UI::SolidSprite(Color::white()));
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    // Starts empty; the fill shares the track's size and position and covers it as the amount
    // grows.
    fill->fillAmount = 0;
    fill->raycastTarget = false;
    RectOf(fill)->SetAnchoredPosition({0, -46});
    unlock->fillImg = fill;

    // The stars wait on the slots that release them: 10 is the fourth of the first window, 50
    // the second of the next.
    auto star = [&](const char* name, int slotIndex) -> GameObject* {
        GameObject* tpl = Resources::Load<GameObject>("Others/FlyStar");
        // Without the star template an empty object takes its place, so the component still gets a
        // valid pointer.
        GameObject* go =
            tpl ? Instantiate(tpl, bar, false) : GameObject::CreateWith<RectTransform>(name, bar);
        go->name = name;
        go->transform()->SetLocalScale({0.55f, 0.55f, 0.55f});
        // Shifted 30 right and 44 up from the slot's x position: slot index 3 gives x = 122, index
        // 1 gives x = -62.
        RectOf(go->transform())
            ->SetAnchoredPosition({kFirstX + kStep * static_cast<float>(slotIndex) + 30, 44});
        go->SetActive(false);
        return go;
    };
    unlock->flyStar = star("FlyStar", 3);
    unlock->flyStar2 = star("FlyStar2", 1);

    for (int value : kLadder) {
        // Needs the registrations made at the top of Build. The sprite and its value are pushed
        // together, so the same index in both lists describes one note, in ascending order of
        // value.
        unlock->所有面值.push_back(Resources::LoadShared<Sprite>(UnlockBar::PicturePath(level, value)));
        unlock->所有面值Index.push_back(value);
    }
    unlock->parenttrans = flyParent ? flyParent : lineInterface;
    return unlock;
}

}  // namespace unlock_ui
