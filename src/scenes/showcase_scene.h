// The collection showcase of a level scene: the 99 item templates, the stand with its pipes and
// progress board beside the cash box, the presentation point before the line's camera, the
// normal top room (a row of shelves seen by a sliding camera) and the idle room's shelves, with
// the interface of both rooms.
//
// Items: "Items/" + s + "/item_" + k for item n = 9 (s - 1) + k, drawn in code in four kinds
// (shoes, figurines, letters, digital products; group s is of kind (s - 1) mod 4), each with its
// coloured model (tagged "Item", dissolving through "_DissolveOffest") over a grey silhouette.
// An idle shelf of group s names its items "Items/" + s + "/item_" + n: both paths hold the
// same template. Names and base prices are data: assets/showcase/items.json.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "line/LevelRules.h"
#include "platform/ui.h"
#include "scenes/avatar_scene.h"

class DollorSpawnMove;
class GreenPipeManager;

namespace showcase_scene {

inline constexpr const char* kItemData = "showcase/items";

struct ItemInfo {
    std::string name;
    std::int64_t price = 0;
};
// The item list of assets/showcase/items.json (empty when it is missing or malformed, logged).
const std::vector<ItemInfo>& Items();
// Group s's kind: 0 shoes, 1 figurines, 2 letters, 3 digital products.
int KindOfGroup(int group);

// Registers the item templates under both paths. Idempotent.
void RegisterItems();

// The showcase of `rules`' level: the stand beside `line`, the rooms and their interface under
// `uiRoot`; `room` is the idle top room (its shelf rooms get their ItemShelf) and its way in;
// `lineParts` are hidden with the line's interface while a room is open.
GreenPipeManager* Build(const LevelRules& rules, RectTransform* uiRoot, DollorSpawnMove* line,
                        const avatar_scene::RoomParts& room, const std::vector<GameObject*>& lineParts);

}  // namespace showcase_scene
