// The "new level" notice: the first time the player enters level 2, 3 or 4, the popup described
// by the bundle asset "NewLevel_" + level is queued (through the framework's popup builder) once
// the keys are ready; the preference "LevelNotice_" + level remembers that it was shown.
// One per level scene, on the director's object.
#pragma once
#include <string>

#include "platform/engine.h"

class LevelNotice : public Component {
    COMPONENT(LevelNotice)
public:
    static constexpr int kFirstLevel = 2;  // level 1 needs no notice

    bool shown = false;  // this scene queued its notice

    static std::string AssetName(int level) { return "NewLevel_" + std::to_string(level); }
    static std::string ShownKey(int level);

    void Start() override;
    // Queues the notice of the current level if it is due; true when it queued one.
    bool Offer();
    static void Reflect(TypeBuilder<LevelNotice>& t);
};
